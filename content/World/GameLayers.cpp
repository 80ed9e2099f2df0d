#include "content/World/GameLayers.h"

#include <utility>
#include <vector>

#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"

namespace content {

namespace {

struct Named {
    int layer;
    const char* name;
};

constexpr Named Names[] = {
    {GameLayers::UI, "UI"},
    {GameLayers::Ground, "Ground"},
    {GameLayers::World, "World"},
    {GameLayers::Player, "Player"},
    {GameLayers::Character, "Character"},
    {GameLayers::MoneyPickup, "MoneyPickup"},
    {GameLayers::Vehicle, "Vehicle"},
    {GameLayers::VehicleHitbox, "VehicleHitbox"},
    {GameLayers::Props, "Props"},
    {GameLayers::PropsAfterHit, "PropsAfterHit"},
    {GameLayers::Ragdoll, "Ragdoll"},
    {GameLayers::RagdollLight, "RagdollLight"},
    {GameLayers::Shell, "Shell"},
    {GameLayers::Pickup, "Pickup"},
    {GameLayers::Trigger, "Trigger"},
    {GameLayers::Debris, "Debris"},
};

}  // namespace

void GameLayers::Apply() {
    using L = GameLayers;
    for (const Named& n : Names) engine::LayerMask::SetLayerName(n.layer, n.name);

    // Start from "nothing touches" among the named layers (Default and IgnoreRaycast keep
    // touching everything), then allow the pairs the game needs.
    std::vector<int> named = {L::Default, L::IgnoreRaycast};
    for (const Named& n : Names) named.push_back(n.layer);
    for (int a : named) {
        for (int b : named) {
            bool builtIn = a == L::Default || a == L::IgnoreRaycast || b == L::Default || b == L::IgnoreRaycast;
            engine::Physics::SetLayerCollision(a, b, builtIn && a != L::UI && b != L::UI);
        }
    }
    const std::pair<int, std::vector<int>> allow[] = {
        {L::Ground, {L::World, L::Player, L::Character, L::Vehicle, L::PropsAfterHit, L::Ragdoll, L::RagdollLight, L::Shell, L::Pickup, L::Debris}},
        {L::World, {L::Player, L::Character, L::Vehicle, L::PropsAfterHit, L::Ragdoll, L::RagdollLight, L::Shell, L::Pickup, L::Debris}},
        {L::Player, {L::Character, L::Vehicle, L::Props, L::MoneyPickup, L::VehicleHitbox, L::Pickup, L::Trigger}},
        {L::Character, {L::Character, L::Vehicle, L::Props, L::VehicleHitbox, L::Trigger}},
        // Coins are collected by walking or driving through them.
        {L::MoneyPickup, {L::Vehicle}},
        {L::Vehicle, {L::Vehicle, L::Props, L::PropsAfterHit, L::Ragdoll, L::Trigger}},
        // The hitbox only looks for people and standing props; it never touches its own car.
        {L::VehicleHitbox, {L::Props}},
        // Standing props are held in place; knocked ones tumble over the ground and off cars but
        // no longer stop people or get hit again by a car's hitbox.
        {L::Props, {L::PropsAfterHit, L::Shell}},
        {L::PropsAfterHit, {L::PropsAfterHit, L::Ragdoll}},
        // A limp body rests on the world; its light parts do not fight each other.
        {L::Ragdoll, {L::Ragdoll}},
        {L::Shell, {L::Shell}},
    };
    for (const auto& [a, list] : allow) {
        for (int b : list) engine::Physics::SetLayerCollision(a, b, true);
    }
}

}  // namespace content
