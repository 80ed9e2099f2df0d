#pragma once
// The small floating health bar above an NPC: a dark background and a fill that shrinks toward
// its left end as health drops, turned to face the main camera, hidden when the NPC is dead or
// lies limp. The two bar pieces are quads sharing one white mesh; sizes in metres.
//
// Seen through the main camera the bar keeps a readable size: its width on screen (a share of
// the screen height) stays between minScreenWidth and maxScreenWidth, so a bar across the street
// is not a speck and one in front of the face is not a slab. It fades out between
// fadeStartDistance and maxDistance from the camera and is hidden beyond, and it is hidden while
// the character stands within hideWithin metres of the camera (horizontally), where it would
// cover the view. The background covers only the part the fill leaves, so the two never overlap
// and a fading bar blends the same from every angle.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class MeshRenderer;
class Object;
}  // namespace engine

namespace game {

class INpcRagdoll;
class NpcHealth;

class NpcHealthDisplay : public engine::Component {
public:
    engine::Ref<NpcHealth> health;       // the one among the parents when empty
    engine::Ref<engine::Object> anchor;  // own object when empty
    engine::Vec3 offset{0.0f, 2.1f, 0.0f};
    engine::Ref<engine::Object> barRoot;        // created "NpcHealthBarRoot" when empty
    engine::Ref<engine::MeshRenderer> barBack;  // created "NpcHealthBarBack" when empty
    engine::Ref<engine::MeshRenderer> barFill;  // created "NpcHealthBarFill" when empty
    engine::Vec2 barSize{0.6f, 0.08f};
    bool faceCamera = true;
    bool hideOnDeath = true;
    bool hideOnHeavyHit = true;
    engine::Color barFillColor{0.698f, 0.231f, 0.18f, 1.0f};
    engine::Color barBackColor{0.1215686f, 0.1019608f, 0.0901961f, 0.902f};
    float minScreenWidth = 0.05f;    // share of the screen height, clamped to 0.005..0.5
    float maxScreenWidth = 0.10f;    // at least minScreenWidth
    float fadeStartDistance = 30.0f;  // m; 0..maxDistance
    float maxDistance = 40.0f;        // m; 1..500
    float hideWithin = 1.5f;          // m; 0..10

    // The ragdoll whose limp state hides the bar (found among the parents, else the children).
    void SetRagdoll(engine::Component* ragdoll);
    // Sets the fill for a value; max is raised to at least 1.
    void ShowValue(float current, float max);
    void ApplyVisibility();
    float FillRatio() const { return ratio_; }
    // What the camera did to the bar in the last late update: the size factor of the root, the
    // opacity (1 near, 0 beyond the range) and whether the camera hides it (too near, too far).
    float ScreenScale() const { return screenScale_; }
    float Opacity() const { return opacity_; }
    bool HiddenByCamera() const { return hiddenByCamera_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    engine::Routine RefreshNextFrame();
    engine::Vec2 Size() const;
    void ShowCurrent();
    // Sizes, fades or hides the bar for the camera's view of the point `at`.
    void FitToCamera(const engine::Vec3& at, const engine::Vec3& characterPosition);
    void ApplyOpacity(float opacity);

    engine::Ref<INpcRagdoll> ragdoll_;
    engine::EventHandle changedHandle_ = 0;
    engine::EventHandle diedHandle_ = 0;
    engine::Ref<NpcHealth> subscribed_;
    float ratio_ = 1.0f;
    float screenScale_ = 1.0f;
    float opacity_ = 1.0f;
    bool hiddenByCamera_ = false;
};

}  // namespace game
