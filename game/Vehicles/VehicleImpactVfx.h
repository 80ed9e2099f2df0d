#pragma once
// Sparks or debris where a car strikes something: on each crash report at least minSpeed fast it
// makes the effect mapped to the struck collider's layer at the contact (nudged out along the
// normal, facing along it), scaled from minScale to maxScale with the speed, and removes it
// after lifetime seconds (0 or less: it stays).
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"

namespace engine {
class Template;
}

namespace game {

struct VehicleImpact;
class VehicleImpactReporter;

class VehicleImpactVfx : public engine::Component {
public:
    struct ImpactVfxEntry {
        int layers = 0;
        const engine::Template* prefab = nullptr;
    };

    engine::Ref<VehicleImpactReporter> reporter;  // found on the car when unset
    std::vector<ImpactVfxEntry> vfxMap;
    float minSpeed = 2.5f;
    float maxSpeed = 14.0f;
    float minScale = 0.6f;
    float maxScale = 1.6f;
    float lifetime = 1.5f;
    float normalOffset = 0.02f;
    bool parentToVehicle = false;

    const engine::Template* TemplateFor(const VehicleImpact& impact) const;
    // The effect's scale at a speed (minScale when minSpeed and maxSpeed are equal).
    float ScaleFor(float speed) const;
    void HandleImpact(const VehicleImpact& impact);
    int SpawnedCount() const { return spawned_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventHandle sub_ = 0;
    int spawned_ = 0;
};

}  // namespace game
