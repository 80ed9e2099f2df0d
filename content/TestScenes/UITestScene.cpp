/*
 * Fills one canvas with a sample of the UI system: a HUD, the same settings column in English and
 * in Russian, a generated map, text at several sizes and overlay messages. Small helpers create a
 * rectangle, put an image or text on it, or assemble a button, slider or toggle; the section
 * builders combine them. BuildUITestScene makes the camera and the root canvas first, because the
 * sections are all parented to that canvas. The controls in a column report through listeners that
 * write into its text fields, and the two columns share no state.
 */
#include "content/TestScenes/UITestScene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/CustomMeshGraphic.h"
#include "engine/UI/HorizontalLayoutGroup.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "engine/UI/Toggle.h"
#include "engine/UI/ToggleGroup.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/VerticalLayoutGroup.h"

namespace content {
namespace {

using namespace engine;

// The texts of one column.
struct Strings {
    // The click and FPS listeners keep some of these pointers after BuildColumn returns, so the
    // texts must live as long as the scene; string literals do.
    const char* title;
    const char* play;
    const char* load;
    // Needs one {} placeholder, which receives the number of clicks.
    const char* clicked;
    const char* sound;
    const char* showFps;
    const char* fpsOn;
    const char* fpsOff;
    const char* language;
    const char* english;
    const char* russian;
    const char* rich;
    // Shown without turning rich text on, so the bold tags in it should appear as typed.
    const char* paragraph;
};

// Filled by position, so the order must follow the fields of Strings. BuildColumn also compares
// against the address of this object.
const Strings English = {
    "Settings",
    "PLAY",
    "Load Last Save",
    "Clicked: {}",
    "Sound",
    "Show FPS",
    "FPS counter shown",
    "FPS counter hidden",
    "Language",
    "English",
    "Русский",
    "Press <b>E</b> to talk · <color=#FFCC33>+$1,234</color> · <link=\"help\">Help</link>",
    "Tags work only where the content turns rich text on; game values show them as typed: <b>plain</b>.",
};

const Strings Russian = {
    "Настройки",
    "ИГРАТЬ",
    "Загрузить сохранение",
    "Нажато: {}",
    "Звук",
    "Показывать FPS",
    "Счётчик FPS показан",
    "Счётчик FPS скрыт",
    "Язык",
    "English",
    "Русский",
    "Нажмите <b>E</b> · <color=#FFCC33>+$1,234</color> · <link=\"help\">Справка</link>",
    "Теги работают там, где их включил автор; значения из игры показаны как есть: <b>обычный</b>.",
};

// Two columns on the left and the map on the right fit side by side from 4:3 (1663 canvas units
// wide) to 20:9 (2146 units) screens.
constexpr float ColumnWidth = 480.0f;
// The columns end at 30 + 480 + 20 + 480 = 1010 units from the left, and the right side takes 560
// + 30 = 590. Together that is 1600, which leaves 63 free at the narrowest width of 1663.
constexpr float RightWidth = 560.0f;

const Color PanelColor{0.17f, 0.19f, 0.24f, 0.94f};
const Color ButtonColor{0.11f, 0.11f, 0.11f, 0.92f};
const Color Accent{0.95f, 0.75f, 0.2f, 1.0f};

// Anchors are fractions of the parent. Where both anchors agree on an axis, size is the real
// length; where they span the parent, size is added to that span, so 0 means as long as the parent
// and -32 means 32 shorter.
RectTransform& Ui(const char* name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                  Vec2 position, Vec2 size) {
    RectTransform& rt = CreateUiObject(name, &parent);
    rt.Set(anchorMin, anchorMax, pivot, position, size);
    return rt;
}

// The offsets are set after stretching, as they are insets from the parent's edges: offsetMin
// counts from the lower left and offsetMax from the upper right, so a positive min and a negative
// max shrink the rectangle.
RectTransform& Stretched(const char* name, Transform& parent, Vec2 offsetMin = Vec2(0.0f),
                         Vec2 offsetMax = Vec2(0.0f)) {
    RectTransform& rt = CreateUiObject(name, &parent);
    rt.StretchToParent();
    rt.SetOffsetMin(offsetMin);
    rt.SetOffsetMax(offsetMax);
    return rt;
}

// With raycast left on, the image catches the pointer. Pass false for decoration, or it can take
// clicks meant for the control it belongs to.
UiImage& Fill(RectTransform& rt, const Color& color, bool raycast = true) {
    UiImage* image = rt.GetObject().AddComponent<UiImage>();
    image->color = color;
    image->raycastTarget = raycast;
    return *image;
}

// Text never catches the pointer here, so a click on a caption reaches the button or toggle behind
// it.
Text& Label(RectTransform& rt, const std::string& text, float size, TextAnchor alignment,
            FontStyle style = FontStyle::Normal, const Color& color = Color::White) {
    Text* t = rt.GetObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    t->fontStyle = style;
    t->color = color;
    t->raycastTarget = false;
    return *t;
}

// A width of -1 means that the caller asks for no particular width.
void PreferHeight(RectTransform& rt, float height, float width = -1.0f) {
    LayoutElement* e = rt.GetObject().AddComponent<LayoutElement>();
    e->preferredHeight = height;
    e->preferredWidth = width;
}

// The image on the button's own object takes the clicks, and the caption is a stretched child that
// lets them through. The width is left to the parent's layout.
Button& MakeButton(Transform& parent, const char* name, const char* label, float height, float fontSize) {
    RectTransform& rt = CreateUiObject(name, &parent);
    PreferHeight(rt, height);
    Fill(rt, ButtonColor);
    Button* button = rt.GetObject().AddComponent<Button>();
    button->colors.highlightedColor = Color{0.96f, 0.96f, 0.96f, 1.0f};
    button->colors.pressedColor = Color{0.86f, 0.86f, 0.86f, 1.0f};
    button->colors.disabledColor = Color{0.55f, 0.55f, 0.55f, 0.95f};
    Label(Stretched("Text", rt.GetTransform()), label, fontSize, TextAnchor::MiddleCenter, FontStyle::Bold);
    return *button;
}

// Spare width is not shared out among the children, so it goes to those that ask for it with
// flexibleWidth, such as the slider or a toggle's label.
HorizontalLayoutGroup& Row(RectTransform& rt, float spacing) {
    HorizontalLayoutGroup* row = rt.GetObject().AddComponent<HorizontalLayoutGroup>();
    row->spacing = spacing;
    row->childForceExpandWidth = false;
    row->childAlignment = TextAnchor::MiddleLeft;
    return *row;
}

// Background, fill and handle, like the settings screen's volume sliders.
Slider& MakeSlider(RectTransform& rt) {
    // The insets of 12 above and below thin the track: in a slider 44 high it is 20 high. The fill
    // area uses the same insets so that the two line up.
    Fill(Stretched("Background", rt.GetTransform(), {0, 12}, {0, -12}), Color{0.08f, 0.08f, 0.1f, 1.0f});
    RectTransform& fillArea = Stretched("Fill Area", rt.GetTransform(), {0, 12}, {0, -12});
    RectTransform& fill = Stretched("Fill", fillArea.GetTransform());
    Fill(fill, Accent, false);
    // The inset of 10 is half the handle's width of 20, so the handle does not stick out past the
    // ends of the slider at 0 or 100.
    RectTransform& slideArea = Stretched("Handle Slide Area", rt.GetTransform(), {10, 0}, {-10, 0});
    RectTransform& handle =
        Ui("Handle", slideArea.GetTransform(), {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0});
    UiImage& handleImage = Fill(handle, Color::White);
    Slider* slider = rt.GetObject().AddComponent<Slider>();
    slider->fillRect = &fill;
    slider->handleRect = &handle;
    slider->targetGraphic = &handleImage;
    // Callers set the value after this function returns, when the range already reaches 100.
    slider->SetMaxValue(100);
    slider->SetWholeNumbers(true);
    return *slider;
}

// A toggle whose whole row (box and label) takes the click.
Toggle& MakeToggle(Transform& parent, const char* name, const char* label, float width) {
    RectTransform& rt = CreateUiObject(name, &parent);
    PreferHeight(rt, 40, width);
    // Invisible, but still a raycast target: this is what makes the whole row clickable, as the
    // box, the check mark and the label all let the pointer through.
    Fill(rt, Color::Clear);
    // Keeps the box at its own 36 units instead of stretching it to the row's height of 40.
    Row(rt, 12).childForceExpandHeight = false;
    RectTransform& box = CreateUiObject("Background", &rt.GetTransform());
    PreferHeight(box, 36, 36);
    UiImage& boxImage = Fill(box, Color{0.9f, 0.9f, 0.9f, 1.0f}, false);
    UiImage& check = Fill(Stretched("Checkmark", box.GetTransform(), {7, 7}, {-7, -7}),
                          Color{0.1f, 0.55f, 0.2f, 1.0f}, false);
    RectTransform& text = CreateUiObject("Label", &rt.GetTransform());
    // The label takes what the box leaves: in a toggle 200 wide that is 200 - 36 - 12 = 152.
    text.GetObject().AddComponent<LayoutElement>()->flexibleWidth = 1;
    Label(text, label, 24, TextAnchor::MiddleLeft);
    Toggle* toggle = rt.GetObject().AddComponent<Toggle>();
    toggle->targetGraphic = &boxImage;
    // The graphic that shows the on state; the box stays visible either way.
    toggle->graphic = &check;
    return *toggle;
}

void BuildColumn(Transform& canvas, const char* name, float x, const Strings& s) {
    // The ten children add up to 476 units, the nine gaps to 90 and the padding to 32, which makes
    // 598 of the 614 available. A new row or a taller one needs a larger panel, and the panel must
    // then still fit on the screen.
    RectTransform& column = Ui(name, canvas, {0, 1}, {0, 1}, {0, 1}, {x, -130}, {ColumnWidth, 614});
    Fill(column, PanelColor);
    VerticalLayoutGroup* v = column.GetObject().AddComponent<VerticalLayoutGroup>();
    v->padding = {16, 16, 16, 16};
    v->spacing = 10;
    v->childForceExpandHeight = false;

    RectTransform& title = CreateUiObject("Title", &column.GetTransform());
    PreferHeight(title, 54);
    Label(title, s.title, 44, TextAnchor::MiddleLeft, FontStyle::Bold, Accent);

    Button& play = MakeButton(column.GetTransform(), "PlayButton", s.play, 64, 32);
    Button& load = MakeButton(column.GetTransform(), "Load Last Save", s.load, 64, 28);
    // Left disabled on purpose to show the button's disabledColor next to a working one.
    load.interactable = false;

    RectTransform& status = CreateUiObject("Status", &column.GetTransform());
    PreferHeight(status, 30);
    Text& statusText = Label(status, Str(s.clicked, 0), 22, TextAnchor::MiddleCenter, FontStyle::Normal,
                             Color{0.8f, 0.85f, 0.9f, 1.0f});
    // Listeners hold a Ref instead of a plain pointer and test it before use, so a call that comes
    // after the text is gone does nothing.
    Ref<Text> statusRef = &statusText;
    // The count outlives this function, so it is held by the listener. A shared pointer lets the
    // lambda change it without being mutable and keeps one count if the callback is copied. It is
    // raised before it is shown, so the first click reads 1.
    auto clicks = std::make_shared<int>(0);
    const char* clickedFormat = s.clicked;
    play.onClick.AddListener(&play, "OnPlayClicked", [statusRef, clicks, clickedFormat] {
        if (Text* t = statusRef.Get()) t->text = Str(clickedFormat, ++*clicks);
    });

    RectTransform& soundRow = CreateUiObject("SoundVolume", &column.GetTransform());
    PreferHeight(soundRow, 44);
    Row(soundRow, 12);
    RectTransform& soundLabel = CreateUiObject("Label", &soundRow.GetTransform());
    PreferHeight(soundLabel, 44, 150);
    Label(soundLabel, s.sound, 24, TextAnchor::MiddleLeft);
    RectTransform& sliderRt = CreateUiObject("Slider", &soundRow.GetTransform());
    // The slider gets the rest of the row: 448 inside the padding, less 150 for the label, 60 for
    // the number and two gaps of 12, gives 214.
    sliderRt.GetObject().AddComponent<LayoutElement>()->flexibleWidth = 1;
    Slider& slider = MakeSlider(sliderRt);
    RectTransform& valueRt = CreateUiObject("ValueText", &soundRow.GetTransform());
    PreferHeight(valueRt, 44, 60);
    Text& value = Label(valueRt, "75", 24, TextAnchor::MiddleRight, FontStyle::Bold);
    Ref<Text> valueRef = &value;
    slider.onValueChanged.AddListener(&slider, "OnSoundVolumeChanged", [valueRef](float v) {
        // The slider moves in whole numbers, so the cast drops no fraction.
        if (Text* t = valueRef.Get()) t->text = Str("{}", static_cast<int>(v));
    });
    // Sets the start value without running the listener, which is why the number's text is written
    // as "75" above. Change both together.
    slider.SetValueWithoutNotify(75);

    Toggle& fps = MakeToggle(column.GetTransform(), "ShowFpsToggle", s.showFps, -1);
    const char* on = s.fpsOn;
    const char* off = s.fpsOff;
    // Writes to the same status line as the play button, so whichever was used last is shown. The
    // click count is kept apart and goes on from its old value.
    fps.onValueChanged.AddListener(&fps, "OnShowFpsChanged", [statusRef, on, off](bool isOn) {
        if (Text* t = statusRef.Get()) t->text = isOn ? on : off;
    });

    RectTransform& languageLabel = CreateUiObject("LanguageLabel", &column.GetTransform());
    PreferHeight(languageLabel, 28);
    Label(languageLabel, s.language, 22, TextAnchor::LowerLeft, FontStyle::Normal,
          Color{0.8f, 0.85f, 0.9f, 1.0f});
    RectTransform& languages = CreateUiObject("Languages", &column.GetTransform());
    PreferHeight(languages, 40);
    Row(languages, 24);
    ToggleGroup* group = languages.GetObject().AddComponent<ToggleGroup>();
    Toggle& english = MakeToggle(languages.GetTransform(), "EnglishToggle", s.english, 200);
    Toggle& russian = MakeToggle(languages.GetTransform(), "RussianToggle", s.russian, 200);
    // Both toggles join the group before one is switched on, and that is done without notifying.
    // The choice rests on the address of s: a copy of English passed to this function would select
    // Russian.
    english.SetGroup(group);
    russian.SetGroup(group);
    (&s == &English ? english : russian).SetIsOnWithoutNotify(true);

    RectTransform& rich = CreateUiObject("RichText", &column.GetTransform());
    PreferHeight(rich, 34);
    // The one text in the column with rich text on; its colour, bold and link tags depend on it.
    Label(rich, s.rich, 24, TextAnchor::MiddleLeft).richText = true;

    RectTransform& paragraph = CreateUiObject("Paragraph", &column.GetTransform());
    PreferHeight(paragraph, 78);
    Label(paragraph, s.paragraph, 20, TextAnchor::UpperCenter, FontStyle::Normal,
          Color{0.75f, 0.78f, 0.82f, 1.0f});
}

// Static sample values, with no listeners. Images and labels here all leave the pointer alone, so
// the HUD blocks nothing beneath it.
void BuildHud(Transform& canvas) {
    Label(Ui("FactionText", canvas, {0, 1}, {0, 1}, {0, 1}, {20, -14}, {560, 36}), "Police · Полиция", 28,
          TextAnchor::MiddleLeft, FontStyle::Bold);
    // y is measured down from the top edge. The first bar covers 62 to 84 and the second starts at
    // 94, which leaves a gap of 10.
    const struct {
        const char* name;
        float y, fill;
        Color color;
        const char* label;
    } bars[] = {
        {"HealthBar", -62, 0.7f, Color{0.85f, 0.15f, 0.15f, 1.0f}, "Health · Здоровье"},
        {"ArmorBar", -94, 0.4f, Color{0.25f, 0.5f, 0.95f, 1.0f}, "Armor · Броня"},
    };
    for (const auto& bar : bars) {
        RectTransform& back = Ui(bar.name, canvas, {0, 1}, {0, 1}, {0, 1}, {20, bar.y}, {300, 22});
        Fill(back, Color{0.05f, 0.05f, 0.05f, 0.8f}, false);
        UiImage& fill = Fill(Stretched("Fill", back.GetTransform()), bar.color, false);
        // A filled image draws just the fillAmount part of itself, so health at 0.7 covers 210 of
        // the 300 units.
        fill.type = UiImage::Type::Filled;
        fill.fillAmount = bar.fill;
        // Anchored to the bar's right edge with its pivot on the left, so the caption starts 12
        // units past the end of the bar.
        Label(Ui("Label", back.GetTransform(), {1, 0}, {1, 1}, {0, 0.5f}, {12, 0}, {300, 0}), bar.label, 18,
              TextAnchor::MiddleLeft);
    }

    Label(Ui("ArrestProgressText", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -12}, {520, 36}),
          "ARRESTING · АРЕСТ", 24, TextAnchor::MiddleCenter, FontStyle::Bold, Color{1.0f, 0.9f, 0.2f, 1.0f});
    RectTransform& arrest = Ui("ArrestBarBack", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -54}, {520, 20});
    Fill(arrest, Color{0.05f, 0.05f, 0.05f, 0.8f}, false);
    UiImage& arrestFill =
        Fill(Stretched("ArrestBarFill", arrest.GetTransform()), Color{1.0f, 0.9f, 0.2f, 1.0f}, false);
    arrestFill.type = UiImage::Type::Filled;
    arrestFill.fillAmount = 0.6f;

    Label(Ui("moneyText", canvas, {1, 1}, {1, 1}, {1, 1}, {-30, -10}, {400, 60}), "$1,234,567", 48,
          TextAnchor::MiddleRight, FontStyle::Bold, Color{0.55f, 0.95f, 0.55f, 1.0f});
    RectTransform& stars = Ui("WantedStars", canvas, {1, 1}, {1, 1}, {1, 1}, {-30, -76}, {200, 40});
    HorizontalLayoutGroup& row = Row(stars, 14);
    row.childAlignment = TextAnchor::MiddleRight;
    // The stars have no LayoutElement, so the row must not control their size; they keep the 26 x
    // 26 set below. Four stars and three gaps of 14 take 146 of the 200 units, set against the
    // right edge.
    row.childControlWidth = row.childControlHeight = false;
    row.childForceExpandHeight = false;
    for (int i = 0; i < 4; ++i) {
        RectTransform& star = CreateUiObject(Str("WantedStar{}", i + 1), &stars.GetTransform());
        star.SetSizeDelta({26, 26});
        star.GetTransform().SetLocalEulerAngles({0, 0, 45});  // diamonds: rotation about z
        Fill(star, i < 2 ? Accent : Color{0.35f, 0.35f, 0.38f, 1.0f}, false);
    }
}

// A street grid for the map picture: blocks, parks and the harbour, generated at run time.
std::shared_ptr<Sprite> MapSprite() {
    const int size = 256;
    auto texture = Texture2D::Create(size, size, Color::Black);
    texture->name = "UITest map";
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color c{0.55f, 0.55f, 0.58f, 1.0f};  // buildings
            // The picture is 8 x 8 cells of 32 pixels. The first 5 columns and rows of a cell are
            // road, which leaves a block of 27 x 27.
            bool road = (x % 32) < 5 || (y % 32) < 5;
            // Picks scattered cells by column and row: cell (0, 0) gives 0, and cell (1, 5) gives
            // 7 + 15 = 22, so both are parks.
            bool park = ((x / 32) * 7 + (y / 32) * 3) % 11 == 0;
            if (park) c = Color{0.3f, 0.55f, 0.3f, 1.0f};
            if (road) c = Color{0.2f, 0.2f, 0.22f, 1.0f};
            // Tests run from weakest to strongest, so roads cut through parks and water covers
            // both. The water is a wedge: in row 138 it is just the pixel at x = 255, and in row
            // 255 it starts at x = 216.
            if (x + y / 3 > 300) c = Color{0.15f, 0.3f, 0.55f, 1.0f};  // water
            texture->SetPixel(x, y, c);
        }
    }
    // Called once after all pixels are written, not per pixel.
    texture->Apply();
    return Sprite::Create(texture);
}

void BuildMap(Transform& canvas) {
    RectTransform& panel = Ui("WorldMap", canvas, {1, 1}, {1, 1}, {1, 1}, {-30, -130}, {RightWidth, 380});
    Fill(panel, PanelColor);
    Label(Ui("Title", panel.GetTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {-32, 40}), "Map · Карта", 30,
          TextAnchor::MiddleCenter, FontStyle::Bold, Accent);
    // The top inset of 56 clears the title, which ends 48 units down. That leaves an area of 528 x
    // 308, so the square map is 308 wide with 110 free on either side.
    RectTransform& area = Stretched("MapArea", panel.GetTransform(), {16, 16}, {-16, -56});
    UiImage& map = Fill(area, Color::White);
    map.sprite = MapSprite();
    map.preserveAspect = true;  // a square picture centred in a wide area

    // Both icons are children of the map area and anchored to its centre, so their positions are
    // offsets from the middle of the picture.
    RectTransform& arrowRt =
        Ui("PlayerIcon", area.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, 20}, {36, 48});
    arrowRt.GetTransform().SetLocalEulerAngles({0, 0, -30});
    // The two triangles share the edge from tip to notch, one for each half of the arrow. Corners
    // are relative to the centre of the rectangle, so the tip at y = 24 touches the top of its
    // height of 48.
    CustomMeshGraphic* arrow = arrowRt.GetObject().AddComponent<CustomMeshGraphic>();
    // Tip, rear right, notch, rear left; two triangles.
    arrow->SetMesh(
        {{0, 24}, {13.7f, -21}, {0, -4.5f}, {-13.7f, -21}},
        {Color{1, 0.95f, 0.3f, 1}, Color{1, 0.6f, 0.1f, 1}, Color{1, 0.8f, 0.2f, 1}, Color{1, 0.6f, 0.1f, 1}},
        {0, 1, 2, 0, 2, 3});
    arrow->raycastTarget = false;
    RectTransform& objective = Ui("ObjectiveIcon", area.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {70, -60}, {20, 20});
    objective.GetTransform().SetLocalEulerAngles({0, 0, 45});
    Fill(objective, Color{0.95f, 0.2f, 0.3f, 1.0f}, false);
}

void BuildTextSizes(Transform& canvas) {
    // The map panel ends 130 + 380 = 510 units down, so this list begins 18 below it.
    RectTransform& list = Ui("TextSizes", canvas, {1, 1}, {1, 1}, {1, 1}, {-30, -528}, {RightWidth, 200});
    VerticalLayoutGroup* v = list.GetObject().AddComponent<VerticalLayoutGroup>();
    v->spacing = 6;
    v->childForceExpandHeight = false;
    v->childAlignment = TextAnchor::UpperRight;
    for (float size : {14.0f, 18.0f, 24.0f, 32.0f, 48.0f}) {
        RectTransform& line = CreateUiObject(Str("Size{}", size), &list.GetTransform());
        // Sizes from 40 up, here just 48, use the shorter sample.
        const char* sample = size < 40.0f ? "{}: Привет WASTED $1,234 (+5%)" : "{}: Привет $1,234";
        Text& t = Label(line, Str(sample, size), size, TextAnchor::MiddleRight);
        // Lets a line run past the list's width instead of wrapping onto a second one.
        t.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    }
}

void BuildOverlays(Transform& canvas) {
    // Covers 16 to 140 units above the bottom edge; the notification bar starts at 150, just clear
    // of it.
    Label(Ui("GameOverText", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 16}, {1500, 124}),
          "WASTED · ПОТРАЧЕНО", 96, TextAnchor::MiddleCenter, FontStyle::Bold,
          Color{0.85f, 0.12f, 0.12f, 1.0f});

    // Notifications sit on their own canvas above everything and never catch the pointer.
    RectTransform& centre =
        Ui("UserNotificationCenterUI", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {1200, 56});
    Canvas* nested = centre.GetObject().AddComponent<Canvas>();
    // Without the override the nested canvas would not use a sorting order of its own, and 5000
    // would not lift it above the rest.
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(5000);
    // Switched off for the whole nested canvas, as the Fill below leaves its image a raycast
    // target.
    nested->SetRaycastEnabled(false);
    // The group's alpha multiplies that of its contents: the background's 0.55 is drawn at about
    // 0.5.
    centre.GetObject().AddComponent<CanvasGroup>()->alpha = 0.9f;
    Fill(centre, Color{0, 0, 0, 0.55f});
    Text& note = Label(Stretched("NotificationText", centre.GetTransform()),
                       "Game saved · Игра сохранена · <color=#66FF66>+$1,234</color>", 40,
                       TextAnchor::MiddleCenter, FontStyle::Bold);
    note.richText = true;
}

}  // namespace

void BuildUITestScene(Scene& scene) {
    Object* cameraObject = scene.CreateObject("Main Camera");
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = CameraClear::SolidColor;
    camera->backgroundColor = Color{0.1f, 0.11f, 0.14f, 1.0f};

    Object* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject
        ->AddComponent<CanvasScaler>();  // 1920 x 1080 reference, width and height matched half and half
    Transform& canvas = canvasObject->GetTransform();
    // Not a raycast target, though it covers the whole canvas.
    Fill(Stretched("Background", canvas), Color{0.12f, 0.14f, 0.18f, 1.0f}, false);

    BuildHud(canvas);
    BuildColumn(canvas, "EnglishColumn", 30, English);
    // Starts at 530, which is 20 units past the right edge of the English column.
    BuildColumn(canvas, "RussianColumn", 30 + ColumnWidth + 20, Russian);
    BuildMap(canvas);
    BuildTextSizes(canvas);
    BuildOverlays(canvas);
}

void RegisterUITestScene() {
    SceneManager::Register("UITest", [](Scene& scene) { BuildUITestScene(scene); });
}

}  // namespace content
