#pragma once
// Shows the messages of the UserNotificationBus in the middle of the screen: each one pops in,
// rises and fades on unscaled time (so it also plays while the game is paused), styled per
// message kind by a UserNotificationProfile. Labels are pooled: they cycle between the pool
// (inactive) and the screen (active, animating); at most maxVisibleMessages are on screen, a
// further one pushes the oldest out at once. The HUD creates the centre on its canvas
// (EnsureForHud) on a canvas of its own drawn above the HUD that never catches touches.
// Positions are UI units from the centre of the container, newer messages start higher. Each
// message rises on its own curve, but the stack is laid out every frame so that a message is
// never closer to the one below it than the stack spacing (or the two labels' half heights,
// when they are taller): a message that would run into the one below is lifted, and keeps
// that lift, so nothing ever slides back down onto an older message.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/UI/Notifications/UserNotificationProfile.h"
#include "game/UI/Notifications/UserNotificationRequest.h"

namespace engine {
class AudioSource;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class UserNotificationCenterUI : public engine::Component {
public:
    static constexpr const char* DefaultProfileResourcePath = "Notifications/UserNotificationProfile_Default";
    // Labels made up front at most (a larger prewarm count is read as this).
    static constexpr int MaxPrewarm = 64;

    std::shared_ptr<UserNotificationProfile> profile;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Text> textTemplate;
    engine::Ref<engine::AudioSource> uiAudioSource;
    // Where the labels take their font from: the HUD the centre was made for, else its parent.
    engine::Ref<engine::Object> fontRoot;

    // Finds or creates the centre on the HUD's first active canvas (or the HUD object itself)
    // and hands it `overrideProfile` when there is one. Null without a HUD.
    static UserNotificationCenterUI* EnsureForHud(engine::Object* hud,
                                                  std::shared_ptr<UserNotificationProfile> overrideProfile);
    // Ignored for a missing profile.
    void SetProfile(std::shared_ptr<UserNotificationProfile> newProfile);

    // Shows one message (what the bus delivers); blank messages are ignored.
    void Show(const UserNotificationRequest& request);

    // Labels on screen, oldest first, and idle labels.
    const std::vector<engine::Ref<engine::Text>>& ActiveLabels() const { return active_; }
    size_t PooledCount() const { return pool_.size(); }

    // The alpha at share t of the time on screen, and the size at t (1 = the base size).
    static float Fade(float t, float fadeIn, float fadeOut);
    static float Pop(float t, float popScale);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Text* MakeLabel();
    engine::Text* TakeLabel();
    void Release(engine::Text& label);
    void ReleaseOldest();
    engine::Routine Animate(engine::Ref<engine::Text> label, UserNotificationProfile::Style style);
    // Places every message on screen, oldest first, lifting any that would overlap the one below.
    void Layout();
    float Spacing() const;

    // Where a message on screen is on its own curve, and how far the stack has lifted it.
    struct Placement {
        engine::Vec2 start{0.0f};
        float risen = 0.0f;
        float lift = 0.0f;
    };

    std::deque<engine::Ref<engine::Text>> pool_;
    std::vector<engine::Ref<engine::Text>> active_;
    std::unordered_map<std::uint64_t, engine::RoutineId> activeRoutines_;  // by label object id
    std::unordered_map<std::uint64_t, Placement> placements_;               // by label object id
    engine::EventHandle subscription_ = 0;
    int dumpProvider_ = 0;
};

}  // namespace game
