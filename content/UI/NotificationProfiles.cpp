/*
 * Synthesises three short interface sounds, pairs them with per-message colours, sizes and
 * durations, and collects the result in one notification profile. StyleOf makes the base of each
 * style, and CreateDefaultNotificationProfile then adds sounds and movement before copying the
 * styles into the profile's entries. The chime and the buzz are each made once per profile and
 * shared by three styles. RegisterUiResources hands the resource registry a factory for that
 * profile under the path the notification centre names.
 */
#include "content/UI/NotificationProfiles.h"

#include "engine/Audio/Synth.h"
#include "engine/Platform/Resources.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"
#include "game/UI/Notifications/UserNotificationProfile.h"

namespace content {
namespace {

using engine::Color;
using engine::Synth;
using Type = game::UserNotificationType;
using Style = game::UserNotificationProfile::Style;

// A bright two-note chime for money coming in and purchases.
engine::AudioClipPtr Chime() {
    engine::Wave a = Synth::Tone(Synth::Shape::Sine, 1318.5f, 0.09f, 0.5f);
    engine::Wave b = Synth::Tone(Synth::Shape::Sine, 1975.5f, 0.22f, 0.45f);
    Synth::Decay(b, 0.22f);
    // Each note is faded at both ends before joining, because a wave cut off at a non-zero level
    // clicks. The notes of 0.09 s and 0.22 s follow each other, giving about 0.31 s.
    engine::Wave w = Synth::Concat({Synth::Fade(a, 0.004f, 0.01f), Synth::Fade(b, 0.004f, 0.02f)});
    return Synth::ToClip(Synth::Normalize(w, 0.6f), "UI chime");
}

// A short low buzz for refusals and errors.
engine::AudioClipPtr Buzz() {
    engine::Wave w = Synth::Tone(Synth::Shape::Square, 130.0f, 0.2f, 0.4f);
    Synth::LowPass(w, 900.0f);
    // The result is ignored here, so this relies on Fade changing w in place, as LowPass does
    // above.
    Synth::Fade(w, 0.005f, 0.06f);
    return Synth::ToClip(Synth::Normalize(w, 0.45f), "UI buzz");
}

// A soft rising blip for a saved game.
engine::AudioClipPtr Blip() {
    engine::Wave w = Synth::Sweep(Synth::Shape::Triangle, 660.0f, 990.0f, 0.16f, 0.5f);
    Synth::Fade(w, 0.005f, 0.05f);
    return Synth::ToClip(Synth::Normalize(w, 0.5f), "UI blip");
}

// Callers that pass just a colour, as `spend` does, leave both duration and size to the default
// style. A style that needs its own size must also give a duration, since that comes first. Sound,
// volume and motion keep Style's initial values until the caller sets them.
Style StyleOf(Color color, float duration = 0.0f, float fontSize = 0.0f) {
    Style s;
    s.textColor = color;
    // 0 takes the default style's value.
    s.duration = duration;
    s.fontSize = fontSize;
    return s;
}

}  // namespace

std::shared_ptr<game::UserNotificationProfile> CreateDefaultNotificationProfile() {
    auto profile = std::make_shared<game::UserNotificationProfile>();
    // A little smaller and further apart than the built-in style, so a quick run of messages
    // (a pickup, a purchase, a refusal) stays legible while the older ones rise.
    profile->defaultStyle.fontSize = 50.0f;
    profile->stackSpacing = 62.0f;
    const engine::AudioClipPtr chime = Chime();
    const engine::AudioClipPtr buzz = Buzz();
    const Color red{1.0f, 0.36f, 0.32f, 1.0f};

    Style gain = StyleOf({0.5f, 1.0f, 0.45f, 1.0f}, 1.3f);
    gain.sfx = chime;
    gain.sfxVolume = 0.7f;
    Style spend = StyleOf({1.0f, 0.72f, 0.3f, 1.0f});
    Style broke = StyleOf(red, 1.6f);
    broke.sfx = buzz;
    broke.sfxVolume = 0.6f;
    Style bought = StyleOf({0.55f, 0.85f, 1.0f, 1.0f}, 1.4f);
    bought.sfx = chime;
    bought.sfxVolume = 0.6f;
    Style kill = StyleOf({1.0f, 0.86f, 0.35f, 1.0f}, 1.0f, 46.0f);
    Style mission = StyleOf({1.0f, 0.8f, 0.2f, 1.0f}, 2.2f, 60.0f);
    mission.riseDistance = 60.0f;
    mission.popScale = 0.15f;
    mission.sfx = chime;
    Style saved = StyleOf({0.6f, 0.95f, 1.0f, 1.0f}, 1.6f);
    saved.sfx = Blip();
    saved.sfxVolume = 0.6f;
    Style saveError = StyleOf(red, 2.0f, 46.0f);
    saveError.sfx = buzz;
    Style error = StyleOf(red, 1.8f, 46.0f);
    error.sfx = buzz;
    error.sfxVolume = 0.5f;

    // The styles are copied into the list here, so a change to one of the locals after this
    // statement would not reach the profile.
    profile->entries = {{Type::MoneyGain, gain},    {Type::MoneySpend, spend},       {Type::NotEnoughCash, broke},
                        {Type::PurchaseSuccess, bought}, {Type::EnemyKilled, kill}, {Type::MissionComplete, mission},
                        {Type::SaveSuccess, saved},  {Type::SaveError, saveError},  {Type::DefaultError, error}};
    return profile;
}

// The first registration under this path wins. A different default profile therefore has to be
// registered before BuildWorldHud runs, since that calls this function.
void RegisterUiResources() {
    if (!engine::Resources::IsRegistered(game::UserNotificationCenterUI::DefaultProfileResourcePath)) {
        engine::Resources::Register<game::UserNotificationProfile>(
            game::UserNotificationCenterUI::DefaultProfileResourcePath, [] { return CreateDefaultNotificationProfile(); });
    }
}

}  // namespace content
