/*
 * Turns bus messages into animated labels stacked in a container. Show takes a label from pool_,
 * styles it, records its start height in placements_ and starts Animate, which advances the rise,
 * fade and size each frame and has Layout place the whole stack. A label goes back to pool_ when
 * Animate ends or when Release cuts it short, and its entries in active_, placements_ and
 * activeRoutines_ go with it. Awake builds the template and the first labels that Show draws on;
 * the bus subscription lasts from OnEnable to OnDisable.
 */
#include "game/UI/Notifications/UserNotificationCenterUI.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Resources.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {
namespace {

constexpr float FallbackFontSize = 56.0f;
constexpr float FallbackSpacing = 56.0f;
constexpr int FallbackPrewarm = 8;
constexpr int CentreSortingOrder = 5000;
const engine::Vec2 TemplateSize{900.0f, 120.0f};

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The first font set on a text label below `root` (inactive ones included), or null.
std::shared_ptr<engine::Font> FirstFontBelow(const engine::Object& root) {
    for (engine::Text* text : root.GetComponentsInChildren<engine::Text>(true)) {
        if (text->font) return text->font;
    }
    return nullptr;
}

engine::CanvasGroup& EnsureGroup(engine::Object& o) {
    if (auto* g = o.GetComponent<engine::CanvasGroup>()) return *g;
    return *o.AddComponent<engine::CanvasGroup>();
}

}  // namespace

UserNotificationCenterUI* UserNotificationCenterUI::EnsureForHud(
    engine::Object* hud, std::shared_ptr<UserNotificationProfile> overrideProfile) {
    if (!hud) return nullptr;
    engine::Object* parent = hud;
    // Takes the first enabled canvas among the active objects; without one, the centre goes
    // directly under the HUD object.
    for (engine::Canvas* canvas : hud->GetComponentsInChildren<engine::Canvas>(false)) {
        if (canvas->Enabled()) {
            parent = &canvas->GetObject();
            break;
        }
    }
    // Inactive objects are searched too, so a centre that is switched off is found again instead
    // of gaining a twin that would repeat each message once both are enabled.
    UserNotificationCenterUI* centre = parent->GetComponentInChildren<UserNotificationCenterUI>(true);
    if (!centre) {
        engine::RectTransform& rt = engine::CreateUiObject("UserNotificationCenterUI", &parent->GetTransform());
        rt.StretchToParent();
        engine::Object& o = rt.GetObject();
        auto* canvas = o.AddComponent<engine::Canvas>();
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(CentreSortingOrder);
        canvas->SetRaycastEnabled(false);  // messages never block touches
        // Under a HUD without any canvas the centre is a screen canvas of its own: scale it
        // like the HUD's layouts.
        if (canvas->IsRootCanvas()) o.AddComponent<engine::CanvasScaler>();
        rt.GetTransform().SetAsLastSibling();
        // Woken with the HUD's profile already in place, so its labels are made in its style
        // (and the default resource is only loaded when the HUD has none).
        o.SetActive(false);
        centre = o.AddComponent<UserNotificationCenterUI>();
        centre->fontRoot = hud;
        centre->SetProfile(overrideProfile);
        o.SetActive(true);
    }
    // For a centre that already existed, this is where the new profile arrives. It takes effect
    // from the next message, because Show resolves the style each time.
    centre->SetProfile(std::move(overrideProfile));
    return centre;
}

void UserNotificationCenterUI::SetProfile(std::shared_ptr<UserNotificationProfile> newProfile) {
    if (newProfile) profile = std::move(newProfile);
}

void UserNotificationCenterUI::Awake() {
    // If there is still no profile after this, the code below and Show use CreateDefaultStyle and
    // the fallback constants.
    if (!profile) profile = engine::Resources::Load<UserNotificationProfile>(DefaultProfileResourcePath);

    if (!container) {
        engine::RectTransform& rt = engine::CreateUiObject("NotificationContainer", &GetTransform());
        rt.StretchToParent();
        container = &rt;
    }

    if (!textTemplate) {
        engine::RectTransform& rt = engine::CreateUiObject("NotificationTemplate", &container->GetTransform());
        // Anchors and pivot all sit at the centre, so the positions Layout sets are measured from
        // the middle of the container.
        rt.Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, TemplateSize);
        auto* text = rt.GetObject().AddComponent<engine::Text>();
        const UserNotificationProfile::Style style =
            profile ? profile->defaultStyle : UserNotificationProfile::CreateDefaultStyle();
        text->fontSize = std::isfinite(style.fontSize) && style.fontSize > 0 ? style.fontSize : FallbackFontSize;
        text->fontStyle = style.fontStyle;
        text->color = style.textColor;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
        text->verticalOverflow = engine::Text::VerticalOverflow::Overflow;
        text->raycastTarget = false;
        // The HUD's own font, so messages match its lines; the default font otherwise.
        const engine::Object* root = fontRoot.Get();
        if (!root && GetTransform().Parent()) root = &GetTransform().Parent()->GetObject();
        if (root) text->font = FirstFontBelow(*root);
        // The template is only a source for MakeLabel to copy from, so it stays off the screen.
        rt.GetObject().SetActive(false);
        textTemplate = text;
    }

    // Uses the assigned source, then one already on this object, then a new one. Whichever it is
    // gets the settings below, so an assigned source is changed too.
    engine::AudioSource* audio = uiAudioSource.Get();
    if (!audio) audio = GetComponent<engine::AudioSource>();
    if (!audio) audio = GetObject().AddComponent<engine::AudioSource>();
    audio->SetSpatialBlend(0.0f);
    audio->SetLoop(false);
    audio->SetPlayOnAwake(false);
    uiAudioSource = audio;

    // A profile count of 0 still makes 1 label, and 500 makes 64. TakeLabel adds more when the
    // pool runs dry.
    const int prewarm = profile ? std::clamp(profile->prewarmCount, 1, MaxPrewarm) : FallbackPrewarm;
    for (int i = 0; i < prewarm; ++i) {
        engine::Text* label = MakeLabel();
        if (!label) break;
        pool_.emplace_back(label);
    }
}

void UserNotificationCenterUI::OnEnable() {
    // The callback captures this, so the handle has to be kept and given back in OnDisable;
    // otherwise the bus would go on calling a disabled centre.
    subscription_ = UserNotificationBus::Raised.Subscribe([this](const UserNotificationRequest& r) { Show(r); });
    // Zero means that no provider is registered, which keeps a second one from being added.
    if (!dumpProvider_) {
        dumpProvider_ = engine::StateDump::AddProvider("notifications", [this](engine::DumpValue& root) {
            auto& d = root["notifications"];
            d["active"] = static_cast<int>(active_.size());
            d["pooled"] = static_cast<int>(pool_.size());
            // The closest two neighbours on screen come (UI units between their centres).
            float gap = -1.0f;
            // active_ runs from oldest to newest and newer labels sit higher, so each difference
            // is upper minus lower. The starting value of -1 means that no pair has been measured,
            // and then the entry is left out of the dump.
            for (size_t i = 1; i < active_.size(); ++i) {
                const engine::Text* a = active_[i - 1].Get();
                const engine::Text* b = active_[i].Get();
                if (!a || !b) continue;
                const float g = b->GetRectTransform().AnchoredPosition().y - a->GetRectTransform().AnchoredPosition().y;
                gap = gap < 0.0f ? g : std::min(gap, g);
            }
            if (gap >= 0.0f) d["closestGap"] = gap;
        });
    }
}

void UserNotificationCenterUI::OnDisable() {
    UserNotificationBus::Raised.Unsubscribe(subscription_);
    subscription_ = 0;
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
    // The animations stop with the centre: put their labels away rather than leave them frozen.
    while (!active_.empty()) ReleaseOldest();
}

engine::Text* UserNotificationCenterUI::MakeLabel() {
    const engine::Text* source = textTemplate.Get();
    if (!source) return nullptr;
    const engine::RectTransform& from = source->GetRectTransform();
    engine::Transform* parent = container ? &container->GetTransform() : source->GetTransform().Parent();
    engine::RectTransform& rt = engine::CreateUiObject("NotificationText", parent);
    // The rectangle and the text settings are copied one by one, so a template setting that is not
    // listed here does not reach the labels.
    rt.Set(from.AnchorMin(), from.AnchorMax(), from.Pivot(), from.AnchoredPosition(), from.SizeDelta());
    auto* text = rt.GetObject().AddComponent<engine::Text>();
    text->font = source->font;
    text->fontSize = source->fontSize;
    text->fontStyle = source->fontStyle;
    text->color = source->color;
    text->alignment = source->alignment;
    text->horizontalOverflow = source->horizontalOverflow;
    text->verticalOverflow = source->verticalOverflow;
    text->lineSpacing = source->lineSpacing;
    text->raycastTarget = false;
    EnsureGroup(rt.GetObject()).alpha = 0.0f;
    rt.GetObject().SetActive(false);
    return text;
}

engine::Text* UserNotificationCenterUI::TakeLabel() {
    // A pooled ref can outlive its label, so dead ones are thrown away until a live one turns up.
    // Taking from the front while returned labels join at the back uses them in turn.
    while (!pool_.empty()) {
        engine::Ref<engine::Text> label = pool_.front();
        pool_.pop_front();
        if (label) return label.Get();
    }
    return MakeLabel();
}

// Takes a label off the screen before its time is up. Its entries are removed before it joins the
// pool, so the next message on it starts without an old routine or placement.
void UserNotificationCenterUI::Release(engine::Text& label) {
    std::erase_if(active_, [&](const engine::Ref<engine::Text>& r) { return !r || r.Get() == &label; });
    auto it = activeRoutines_.find(label.GetObject().Id());
    if (it != activeRoutines_.end()) {
        // Without this the old Animate would keep changing the alpha and size of a label that may
        // already carry another message.
        StopRoutine(it->second);
        activeRoutines_.erase(it);
    }
    placements_.erase(label.GetObject().Id());
    label.GetObject().SetActive(false);
    pool_.emplace_back(&label);
}

void UserNotificationCenterUI::ReleaseOldest() {
    // Dead refs go first so that front() is a live label. Each call on a non-empty list shortens
    // it, which the loops in OnDisable and Show need in order to end.
    std::erase_if(active_, [](const engine::Ref<engine::Text>& r) { return !r; });
    if (active_.empty()) return;
    Release(*active_.front().Get());
}

void UserNotificationCenterUI::Show(const UserNotificationRequest& request) {
    if (UserNotificationBus::IsBlank(request.Message)) return;
    const UserNotificationProfile::Style style =
        profile ? profile->Resolve(request.Type) : UserNotificationProfile::CreateDefaultStyle();

    // Dead refs must not count towards the limit or towards the start height below.
    std::erase_if(active_, [](const engine::Ref<engine::Text>& r) { return !r; });
    // Room is made before the new label is added: with a limit of 3 and 3 on screen, the oldest
    // goes and the new one makes 3 again. A limit of 0 or less means no limit.
    if (profile && profile->maxVisibleMessages > 0) {
        while (!active_.empty() && active_.size() >= static_cast<size_t>(profile->maxVisibleMessages)) ReleaseOldest();
    }

    engine::Text* label = TakeLabel();
    if (!label) return;
    label->text = request.Message;
    // The style is set in full each time, because a pooled label still has the look of its
    // previous message.
    label->color = style.textColor;
    label->fontSize = std::isfinite(style.fontSize) && style.fontSize > 0 ? style.fontSize : FallbackFontSize;
    label->fontStyle = style.fontStyle;
    engine::Object& o = label->GetObject();
    o.SetActive(true);

    const float scale = std::max(FiniteOr(style.baseScale, 1.0f), 0.1f);
    o.GetTransform().SetLocalScale(engine::Vec3(scale, scale, 1.0f));
    EnsureGroup(o).alpha = 0.0f;

    // The start height counts the labels already on screen, so it is taken before this one is
    // added: with spacing 56 and two active labels the new one starts at y = 112, and on an empty
    // screen at 0.
    placements_[o.Id()] = Placement{{0.0f, Spacing() * static_cast<float>(active_.size())}, 0.0f, 0.0f};
    active_.emplace_back(label);
    // Moves the label away from where its previous message ended, without waiting for the
    // routine's own call.
    Layout();
    // Animate waits for at least one frame, since elapsed starts at 0 and the duration is at least
    // 0.1, so its closing erase cannot run before this entry is stored.
    activeRoutines_[o.Id()] = StartRoutine(Animate(label, style));

    if (style.sfx && uiAudioSource) {
        uiAudioSource->PlayOneShot(style.sfx, engine::Clamp01(FiniteOr(style.sfxVolume, 1.0f)));
    }
}

engine::Routine UserNotificationCenterUI::Animate(engine::Ref<engine::Text> label,
                                                  UserNotificationProfile::Style style) {
    // The floor of 0.1 keeps the division by duration valid. With a duration of 2 and a rise of
    // 80, a message is at t = 0.25 after half a second and has risen 20.
    const float duration = std::max(FiniteOr(style.duration, 0.1f), 0.1f);
    const float rise = std::max(FiniteOr(style.riseDistance, 0.0f), 0.0f);
    const float scale = std::max(FiniteOr(style.baseScale, 1.0f), 0.1f);
    const float pop = FiniteOr(style.popScale, 0.0f);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // Looked up again after every wait, because the label may have been destroyed in between.
        engine::Text* text = label.Get();
        if (!text) co_return;
        elapsed += engine::Time::UnscaledDeltaTime();
        const float t = engine::Clamp01(elapsed / duration);
        EnsureGroup(text->GetObject()).alpha = engine::Clamp01(Fade(t, style.fadeInPortion, style.fadeOutPortion));
        // Pop starts at 0, so the floor keeps the label from shrinking to nothing: with a base
        // scale of 1.5 the smallest size is 0.15.
        const float size = std::max(Pop(t, pop), 0.1f) * scale;
        text->GetTransform().SetLocalScale(engine::Vec3(size, size, 1.0f));
        if (auto it = placements_.find(text->GetObject().Id()); it != placements_.end()) it->second.risen = t * rise;
        // Each running routine lays out the whole stack, so the last call in a frame works with
        // every label's updated rise and size.
        Layout();
        co_await engine::NextFrame{};
    }
    engine::Text* text = label.Get();
    if (!text) co_return;
    // Finished: off the screen and back into the pool (the routine ends here by itself).
    activeRoutines_.erase(text->GetObject().Id());
    // Release is not used here, since it would call StopRoutine on the very routine that is
    // running this code.
    placements_.erase(text->GetObject().Id());
    std::erase_if(active_, [&](const engine::Ref<engine::Text>& r) { return !r || r.Get() == text; });
    text->GetObject().SetActive(false);
    pool_.emplace_back(text);
}

// A negative spacing reads as 0, which leaves only the labels' heights to keep them apart.
float UserNotificationCenterUI::Spacing() const {
    return profile ? std::max(FiniteOr(profile->stackSpacing, FallbackSpacing), 0.0f) : FallbackSpacing;
}

// Goes from oldest to newest, so each label is checked against the final height of the one below
// it, lift included. One label's lift can therefore push up all those above it in the same pass.
void UserNotificationCenterUI::Layout() {
    // Labels are centred on their position, so two of them clear each other when their centres
    // are half of each one's drawn height apart.
    auto halfHeight = [](const engine::Text& t) {
        // The current scale counts, so a label needs more room at the peak of its pop: a text 60
        // units high at scale 1.5 has a half height of 45.
        const float h = t.PreferredHeight() * std::fabs(t.GetTransform().LocalScale().y);
        return std::isfinite(h) ? h * 0.5f : 0.0f;
    };
    const float spacing = Spacing();
    const engine::Text* below = nullptr;
    float belowY = 0.0f;
    for (const engine::Ref<engine::Text>& ref : active_) {
        engine::Text* text = ref.Get();
        if (!text) continue;
        auto it = placements_.find(text->GetObject().Id());
        if (it == placements_.end()) continue;
        Placement& p = it->second;
        float y = p.start.y + p.risen + p.lift;
        if (below) {
            // With the lower label at y = 20, spacing 56 and half heights of 30 and 45, the lowest
            // allowed place is 20 + max(56, 75) = 95. A label whose own curve puts it at 80 gains
            // 15 of lift.
            const float lowest = belowY + std::max(spacing, halfHeight(*below) + halfHeight(*text));
            if (y < lowest) {
                p.lift += lowest - y;
                y = lowest;
            }
        }
        text->GetRectTransform().SetAnchoredPosition({p.start.x, y});
        below = text;
        belowY = y;
    }
}

// Ramps up over the first share of the time, holds at 1, then ramps down over the last share. With
// fadeIn 0.2 and fadeOut 0.25, t = 0.1 gives 0.5, t = 0.5 gives 1 and t = 0.9 gives 0.1 / 0.25 =
// 0.4. The fade-in is tested first, so it wins where the two shares overlap.
float UserNotificationCenterUI::Fade(float t, float fadeIn, float fadeOut) {
    if (!std::isfinite(t)) return 0.0f;
    const float in = std::isfinite(fadeIn) ? std::clamp(fadeIn, 0.01f, 1.0f) : 0.01f;
    if (t < in) return engine::Clamp01(t / in);
    const float out = std::isfinite(fadeOut) ? fadeOut : 0.0f;
    // A fade-out share below 0.01, negative ones included, becomes the last hundredth of the time,
    // so s stays below 1 and the division at the end is never by zero.
    const float s = out < 0.01f ? 0.99f : 1.0f - std::min(out, 1.0f);
    if (t <= s) return 1.0f;
    if (s >= 1.0f) return 0.0f;
    return engine::Clamp01((1.0f - t) / (1.0f - s));
}

// Grows from 0 to the peak at t = 0.12 and settles to 1 by t = 0.30. With popScale 0.5 the peak is
// 1.5, so t = 0.06 gives 0.75 and t = 0.21 gives 1.25. A negative popScale means no overshoot, and
// anything above 0.6 counts as 0.6.
float UserNotificationCenterUI::Pop(float t, float popScale) {
    const float p = std::isfinite(popScale) ? popScale : 0.0f;
    const float peak = p < 0.0f ? 1.0f : 1.0f + std::min(p, 0.6f);
    if (t < 0.12f) return t / 0.12f * peak;
    if (t < 0.30f) return peak + (1.0f - peak) * ((t - 0.12f) / 0.18f);
    return 1.0f;
}

}  // namespace game
