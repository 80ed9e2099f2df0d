/*
 * Spawns and removes a wreck's smoke and flame, sets off its explosion and repaints its meshes. A
 * Start call does nothing while its instance is still held, and the matching Stop call empties the
 * reference so that a later start spawns afresh. The burnt paint reads the same two references to
 * pass over the effects' own meshes. The explosion is not tracked beyond a count.
 */
#include "game/Vehicles/VehicleEffectsController.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"

namespace game {

namespace {

// A volume that is not finite plays at full: NaN gives 1, 1.7 gives 1 and -0.2 gives 0.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// The copy becomes a child of the point, so it moves with the car. A null template gives null,
// which leaves the caller's slot empty.
engine::Object* MakeAt(const engine::Template* tmpl, engine::Object& point) {
    if (!tmpl) return nullptr;
    const engine::Transform& t = point.GetTransform();
    return engine::Instantiate(*tmpl, t.Position(), t.Rotation(), &point.GetTransform());
}

// The walk starts at the object itself, so the root counts as under itself. A null root matches
// nothing, so an effect that is not running excludes no mesh.
bool IsUnder(engine::Object& o, const engine::Object* root) {
    if (!root) return false;
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        if (&t->GetObject() == root) return true;
    }
    return false;
}

}  // namespace

void VehicleEffectsController::StartSmoke(engine::Object& point) {
    if (smokeInstance_) return;
    smokeInstance_ = MakeAt(smokePrefab, point);
}

void VehicleEffectsController::StopSmoke() {
    if (engine::Object* o = smokeInstance_.Get()) engine::Destroy(o);
    smokeInstance_.Reset();
}

void VehicleEffectsController::StartFlame(engine::Object& point) {
    if (flameInstance_) return;
    flameInstance_ = MakeAt(flamePrefab, point);
    if (!flameInstance_ || !flameClip) return;
    engine::AudioSource* src = flameSource_.Get();
    // The source sits on the flame instance and shares its lifetime, which is why StopFlame stops
    // the sound and drops this reference before destroying the flame.
    if (!src) {
        src = flameInstance_->AddComponent<engine::AudioSource>();
        src->SetSpatialBlend(1.0f);
        src->SetPlayOnAwake(false);
        flameSource_ = src;
    }
    src->SetClip(flameClip);
    src->SetLoop(true);
    src->SetVolume(Volume(flameVolume));
    src->Play();
}

void VehicleEffectsController::StopFlame() {
    if (engine::AudioSource* src = flameSource_.Get()) src->Stop();
    flameSource_.Reset();
    if (engine::Object* o = flameInstance_.Get()) engine::Destroy(o);
    flameInstance_.Reset();
}

bool VehicleEffectsController::IsFlameSoundPlaying() const {
    const engine::AudioSource* src = flameSource_.Get();
    return src && src->IsPlaying();
}

void VehicleEffectsController::PlayExplosion(engine::Object& point) {
    ++explosionsPlayed_;
    const engine::Transform& t = point.GetTransform();
    if (explosionPrefab) {
        if (engine::Object* fx = engine::Instantiate(*explosionPrefab, t.Position(), t.Rotation())) {
            // Multiplies the prefab's own scale, up to 100 times; a zero, negative or non-finite
            // value leaves the prefab's size alone.
            if (std::isfinite(explosionScale) && explosionScale > 0.0f) {
                fx->GetTransform().SetLocalScale(fx->GetTransform().LocalScale() * std::min(explosionScale, 100.0f));
            }
        }
    }
    if (explosionClip) engine::AudioSource::PlayClipAtPoint(explosionClip, t.Position(), Volume(explosionVolume));
}

void VehicleEffectsController::ApplyBurntMaterials(engine::Object& root) {
    const engine::Object* smoke = smokeInstance_.Get();
    const engine::Object* flame = flameInstance_.Get();
    const float smooth = std::isfinite(burntSmoothness) ? std::clamp(burntSmoothness, 0.0f, 1.0f) : 0.05f;
    const float metal = std::isfinite(burntMetallic) ? std::clamp(burntMetallic, 0.0f, 1.0f) : 0.0f;
    for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (IsUnder(r->GetObject(), smoke) || IsUnder(r->GetObject(), flame)) continue;
        engine::Material& m = r->GetMaterial();
        // Shaders name the same setting differently, so each name is written only where the
        // material has it.
        for (const char* p : {"_BaseColor", "_Color"}) {
            if (m.HasProperty(p)) m.SetColor(p, burntColor);
        }
        for (const char* p : {"_Smoothness", "_Glossiness"}) {
            if (m.HasProperty(p)) m.SetFloat(p, smooth);
        }
        if (m.HasProperty("_Metallic")) m.SetFloat("_Metallic", metal);
    }
}

// Only the roar ends here; the smoke and flame objects and their references stay.
void VehicleEffectsController::OnDisable() {
    if (engine::AudioSource* src = flameSource_.Get()) src->Stop();
}

}  // namespace game
