#pragma once
// The city's money and shops: the coin template (also what dead NPCs drop), the money-drop
// profiles of the NPC kinds, the world coin spawn on the courtyards and alleys, a trail of coins
// on the sidewalk by the start, the shop counters with their offers, the free pickups and
// ammunition boxes, and the `economy` section of the state dump.
#include <memory>

#include "game/NPC/NpcFaction.h"

namespace engine {
class Scene;
class Template;
}  // namespace engine

namespace game {
struct NpcMoneyDropProfile;
}

namespace content {

class CityLayout;

// The coin: a spinning gold piece in a trigger on the MoneyPickup layer, worth 1 dollar.
const engine::Template& CoinTemplate();
// What an NPC of the faction drops at death (civilians carry less than gang members).
std::shared_ptr<const game::NpcMoneyDropProfile> NpcMoneyDrop(game::NpcFaction faction);

// Puts the economy into the World: drops wired to the death chain, the coin spawner, the
// sidewalk coins, the shops and pickups, and the dump section.
void AddEconomy(engine::Scene& scene, const CityLayout& city);
// The shops' counters and the free pickups (ShopContent.cpp).
void AddShopsAndPickups(engine::Scene& scene, const CityLayout& city);

}  // namespace content
