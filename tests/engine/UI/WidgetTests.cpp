/*
 * Drives buttons, sliders and toggles both through their methods and through simulated mouse and
 * touch input. Input helpers only queue events, so a Step has to follow before a widget reacts;
 * Click does both, pressing in one frame and releasing in the next. Listeners record what they
 * hear in local variables, which lets the tests tell a changed value from a notified one. The
 * screen stays at 1920 x 1080, so one UI unit is one pixel and positions are measured from the
 * canvas centre.
 */
#include <cmath>
#include <vector>

#include "UiFixture.h"

#include "engine/UI/Button.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Toggle.h"
#include "engine/UI/ToggleGroup.h"

using namespace engine;

namespace {

class WidgetTest : public testing_support::UiFixture {
protected:
    // The toggle sits on the background image, and the smaller checkmark is its child. The
    // checkmark ignores the pointer so that it does not get in the way of clicks meant for the
    // toggle. The group is joined last, when the graphic that shows the state is already set.
    Toggle& MakeToggle(const char* name, Vec2 position, ToggleGroup* group = nullptr) {
        UiImage& background = ImageBox(name, position, {60, 60});
        UiImage& check = ImageBox("Checkmark", {0, 0}, {40, 40}, &background.GetTransform());
        check.raycastTarget = false;
        Toggle* t = background.GetObject().AddComponent<Toggle>();
        t->graphic = &check;
        if (group) t->SetGroup(group);
        return *t;
    }
};

// Stands in for a menu that binds its handlers by name.
class Menu : public Component {
public:
    int loads = 0;
    // Target and name together identify the binding. The handler captures this object, so it must
    // not run once the menu is destroyed.
    void Bind(Button& b) {
        b.onClick.AddListener(this, "OnLoadLastSaveClicked", [this] { ++loads; });
    }
};

TEST_F(WidgetTest, ButtonBindingsAreListedByNameAndNeverBoundTwice) {
    Button& button = *ImageBox("Load", {0, 0}, {200, 80}).GetObject().AddComponent<Button>();
    Menu* menu = Create("Menu")->AddComponent<Menu>();
    menu->Bind(button);
    menu->Bind(button);  // a second set-up replaces the first binding
    EXPECT_EQ(button.onClick.ListenerCount(), 1u);
    // The last argument restricts the search to enabled bindings; without it, disabled ones are
    // found too.
    EXPECT_TRUE(button.onClick.HasListener(menu, "OnLoadLastSaveClicked", true));
    EXPECT_FALSE(button.onClick.HasListener(menu, "OnResetProgressClicked"));
    std::vector<UiBindingInfo> bindings = button.onClick.Bindings();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].name, "OnLoadLastSaveClicked");
    EXPECT_EQ(bindings[0].target, menu);

    button.Press();
    EXPECT_EQ(menu->loads, 1);

    // Switched off, a binding is still listed but not called, and "enabled only" skips it.
    button.onClick.SetListenerEnabled(menu, "OnLoadLastSaveClicked", false);
    button.Press();
    EXPECT_EQ(menu->loads, 1);
    EXPECT_TRUE(button.onClick.HasListener(menu, "OnLoadLastSaveClicked"));
    EXPECT_FALSE(button.onClick.HasListener(menu, "OnLoadLastSaveClicked", true));

    // The result tells whether a binding was there, so a second removal returns false.
    EXPECT_TRUE(button.onClick.RemoveListener(menu, "OnLoadLastSaveClicked"));
    EXPECT_FALSE(button.onClick.RemoveListener(menu, "OnLoadLastSaveClicked"));
    EXPECT_EQ(button.onClick.ListenerCount(), 0u);

    // A destroyed target's binding is dropped, not called.
    menu->Bind(button);
    Destroy(&menu->GetObject());
    // The menu's destruction is carried through before the press. The button outlives it, and the
    // dead binding has to be gone from the count after pressing.
    Step();
    button.Press();
    EXPECT_EQ(button.onClick.ListenerCount(), 0u);
}

TEST_F(WidgetTest, ListenersChangedDuringAClickTakeEffectSafely) {
    Button& button = *ImageBox("B", {0, 0}, {200, 80}).GetObject().AddComponent<Button>();
    std::vector<int> calls;
    bool added = false;
    // The first press calls only this listener: "second" is removed before its turn, and "third",
    // added during the press, waits for the next one. The second press then calls 1 and 3.
    button.onClick.AddListener(nullptr, "first", [&] {
        calls.push_back(1);
        button.onClick.RemoveListener(nullptr, "second");
        // The flag limits the adding to the first press, because adding the same target and name
        // again would replace the binding while the list is being called.
        if (!added) button.onClick.AddListener(nullptr, "third", [&] { calls.push_back(3); });
        added = true;
    });
    button.onClick.AddListener(nullptr, "second", [&] { calls.push_back(2); });
    button.Press();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    button.Press();
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

TEST_F(WidgetTest, ButtonTintsFollowItsState) {
    UiImage& image = ImageBox("B", {0, 0}, {200, 80});
    image.color = Color{0.11f, 0.11f, 0.11f, 0.92f};
    Button& button = *image.GetObject().AddComponent<Button>();
    button.colors.pressedColor = Color{0.86f, 0.86f, 0.86f, 1.0f};
    button.colors.disabledColor = Color{0.55f, 0.55f, 0.55f, 0.95f};
    Step();
    // White is the neutral tint, as it multiplies the image's own colour by 1.
    EXPECT_EQ(image.Tint(), Color::White);
    MouseTo(Screen({0, 0}));
    MouseDown();
    Step();
    // Checked between press and release, while the button is still held.
    EXPECT_FLOAT_EQ(image.Tint().r, 0.86f);
    MouseUp();
    Step();
    button.interactable = false;
    Step();
    // Disabling takes effect in the tint by the end of the next frame, without any pointer event.
    EXPECT_FLOAT_EQ(image.Tint().a, 0.95f);
    // The content's own colour is left alone.
    EXPECT_FLOAT_EQ(image.color.r, 0.11f);
}

TEST_F(WidgetTest, SliderClampsRoundsAndCanChangeWithoutNotifying) {
    RectTransform& track = Box("Volume", {0, 0}, {400, 40});
    track.GetObject().AddComponent<UiImage>();
    RectTransform& fillArea =
        Rect("Fill Area", &track.GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Both horizontal anchors start at 0. The slider shows its value by moving the right one, so
    // 75 of 100 puts it at 0.75 of the fill area.
    RectTransform& fill =
        Rect("Fill", &fillArea.GetTransform(), {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Slider& slider = *track.GetObject().AddComponent<Slider>();
    slider.fillRect = &fill;
    std::vector<float> heard;
    slider.onValueChanged.AddListener(nullptr, "OnSoundVolumeChanged", [&](float v) { heard.push_back(v); });

    // The range is set before the value, because values are clamped to it.
    slider.SetMinValue(0);
    slider.SetMaxValue(100);
    slider.SetValueWithoutNotify(75);
    EXPECT_FLOAT_EQ(slider.Value(), 75);
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 0.75f);
    EXPECT_TRUE(heard.empty());

    // 150 is clamped to 100, and listeners hear the clamped value. The two calls after it add
    // nothing, so a single event is recorded.
    slider.SetValue(150);
    EXPECT_FLOAT_EQ(slider.Value(), 100);
    slider.SetValue(100);  // no change: no event
    slider.SetValue(NAN);  // ignored
    EXPECT_EQ(heard, (std::vector<float>{100}));

    slider.SetWholeNumbers(true);
    // Rounded to 43, so the normalised value is 0.43 and not 0.426.
    slider.SetValue(42.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 43);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.43f);

    // Pressing and dragging along the track sets the value from the pointer.
    Step();
    // Forgets the events from the calls above, so that only the drag is recorded.
    heard.clear();
    // The track runs from -200 to 200 around the centre, so -100 is 100 / 400 = 0.25 of the way, a
    // value of 25. The same finger number has to be used until the release.
    Touch(5, TouchPhase::Down, Screen({-100, 0}));  // a quarter along the 400-wide track
    Step();
    EXPECT_FLOAT_EQ(slider.Value(), 25);
    // The finger is now outside the track, but the drag that began on it goes on. Releasing at the
    // same place changes nothing, so only 25 and 100 are heard.
    Touch(5, TouchPhase::Move, Screen({500, 0}));  // beyond the end: clamped
    Step();
    Touch(5, TouchPhase::Up, Screen({500, 0}));
    Step();
    EXPECT_FLOAT_EQ(slider.Value(), 100);
    EXPECT_EQ(heard, (std::vector<float>{25, 100}));
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = Create("Languages")->AddComponent<ToggleGroup>();
    Toggle& english = MakeToggle("English", {-100, 0}, group);
    Toggle& russian = MakeToggle("Russian", {100, 0}, group);
    Step();
    // Both start on; the one that joined last wins.
    EXPECT_FALSE(english.IsOn());
    EXPECT_TRUE(russian.IsOn());
    std::vector<bool> englishHeard;
    // Added after the group has settled, so the change that switched this toggle off at the start
    // is not recorded.
    english.onValueChanged.AddListener(nullptr, "OnEnglish", [&](bool on) { englishHeard.push_back(on); });

    Click(Screen({-100, 0}));
    EXPECT_TRUE(english.IsOn());
    EXPECT_FALSE(russian.IsOn());
    EXPECT_EQ(englishHeard, (std::vector<bool>{true}));

    // Clicking the toggle that is on does nothing: the group keeps one on.
    Click(Screen({-100, 0}));
    EXPECT_TRUE(english.IsOn());
    // The refusal holds for calls from code as well as for clicks, and it sends no event.
    english.SetIsOn(false);
    EXPECT_TRUE(english.IsOn());
    EXPECT_EQ(englishHeard, (std::vector<bool>{true}));

    // Without notification the change is silent but the group still follows.
    russian.SetIsOnWithoutNotify(true);
    EXPECT_FALSE(english.IsOn());
    EXPECT_EQ(englishHeard, (std::vector<bool>{true}));
    EXPECT_EQ(group->ActiveToggles().size(), 1u);

    // The checkmark shows the state.
    Graphic* check = russian.graphic.Get();
    // The state is shown through the tint's alpha, 1 for on and 0 for off, so the checkmark object
    // itself stays in place.
    EXPECT_FLOAT_EQ(check->Tint().a, 1.0f);
    EXPECT_FLOAT_EQ(english.graphic->Tint().a, 0.0f);

    // With switching off allowed the last one may go off.
    group->allowSwitchOff = true;
    russian.SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetTest, ToggleGroupTurnsTheFirstOnWhenNoneIs) {
    ToggleGroup* group = Create("Fps")->AddComponent<ToggleGroup>();
    Toggle& a = MakeToggle("Unlimited", {-100, 0});
    Toggle& b = MakeToggle("Sixty", {100, 0});
    // Toggles start on, so both are switched off before they join. Once in the group, the last one
    // on could not be switched off.
    a.SetIsOnWithoutNotify(false);
    b.SetIsOnWithoutNotify(false);
    a.SetGroup(group);
    b.SetGroup(group);
    Step();
    // The one that joined first is chosen.
    EXPECT_TRUE(a.IsOn());
    EXPECT_FALSE(b.IsOn());
}

TEST_F(WidgetTest, ToggleWithoutGroupFlipsOnClick) {
    Toggle& t = MakeToggle("ShowFps", {0, 0});
    int changes = 0;
    t.onValueChanged.AddListener(nullptr, "OnShowFps", [&](bool) { ++changes; });
    Step();
    Click(Screen({0, 0}));
    // It starts on, so the first click switches it off and the second on again, with one event for
    // each.
    EXPECT_FALSE(t.IsOn());
    Click(Screen({0, 0}));
    EXPECT_TRUE(t.IsOn());
    EXPECT_EQ(changes, 2);
    t.interactable = false;
    // If the click were still accepted, the toggle would go off here.
    Click(Screen({0, 0}));
    EXPECT_TRUE(t.IsOn());
}

}  // namespace
