#pragma once
#include <cstdint>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Transform.h"

namespace game {

enum class StimulusType : std::int32_t { Threat = 0, Weapon = 1, Attack = 2, Gunshot = 3, Impact = 4, Explosion = 5 };

// Something noticeable happened: where, how far it carries, and who caused it.
struct StimulusEvent {
    StimulusType Type = StimulusType::Threat;
    engine::Vec3 Position{0, 0, 0};
    float Radius = 0;
    engine::Transform* Source = nullptr;  // valid during the delivery only; keep SourceRef
    engine::Ref<engine::Object> SourceRef;
    float Severity = 1;

    StimulusEvent() = default;
    StimulusEvent(StimulusType type, engine::Vec3 position, float radius, engine::Transform* source, float severity = 1);
};

}  // namespace game
