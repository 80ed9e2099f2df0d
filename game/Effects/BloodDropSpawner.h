#pragma once
// Blood marks on the ground under a wounded character. It listens to the damage of the
// character it sits on (its NpcHealth or the player's PlayerState, the first among its
// parents) and, for each hit of at least minDamage, drops two to four marks (more for harder
// hits) around the hit point: each lands where a ray straight down finds the ground, drawn as
// a quad decal of a random blood material, or, without materials, as a random drop object.
// Nothing while the player has blood turned off, and at most one burst per spawnCooldown.
// Marks and drops go after lifetime seconds. The live marks of every spawner are counted for
// the state dump ("impacts.bloodMarks", "impacts.bloodBursts", while any spawner is enabled).
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"

namespace engine {
class Material;
class Object;
class Template;
}  // namespace engine

namespace game {

struct DamageInfo;
class NpcHealth;
class PlayerState;

class BloodDropSpawner : public engine::Component {
public:
    static constexpr int MaxDropsPerHit = 32;

    engine::Ref<NpcHealth> npcHealth;
    engine::Ref<PlayerState> playerState;
    std::vector<std::shared_ptr<engine::Material>> decalMaterials;
    engine::Vec2 decalSizeRange{0.14f, 0.28f};
    bool parentToHit = true;
    bool randomYaw = true;
    std::vector<const engine::Template*> dropPrefabs;
    float minDamage = 2.0f;
    float maxDamage = 25.0f;
    int minDrops = 2;
    int maxDrops = 4;
    float spawnRadius = 0.35f;
    float rayStartHeight = 1.2f;
    float rayDistance = 8.0f;
    int groundMask = engine::LayerMask::AllLayers;
    float lifetime = 30.0f;  // 0 or less: forever
    float spawnCooldown = 0.1f;

    // How many marks a hit of this amount leaves (before the ground search).
    int DropCount(float amount) const;
    float NextSpawnTime() const { return nextSpawnTime_; }
    // Handles one damage event of the character (what the subscriptions call).
    void OnDamaged(const DamageInfo& info, float amount);

    // Marks and drops of every spawner still in the world, and bursts since the last reset.
    static int LiveMarks();
    static int TotalBursts();
    static void ResetDomainState();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SpawnOne(const engine::Vec3& centre);

    float nextSpawnTime_ = 0.0f;
    engine::EventHandle npcHandle_ = 0;
    engine::EventHandle playerHandle_ = 0;
};

}  // namespace game
