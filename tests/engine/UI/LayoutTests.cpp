/*
 * Checks where vertical and horizontal layout groups put their children by comparing screen edges
 * with numbers worked out by hand. Tests build a container and its children, set the group's
 * options and let a Step, or a direct LayoutNow, run the layout before the corners are read. At
 * the fixture's screen size one canvas unit is one pixel, and y grows upwards. The last test
 * counts layout passes instead, to show that unchanged frames do no layout work.
 */
#include "UiFixture.h"

#include <functional>

#include "engine/UI/HorizontalLayoutGroup.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiSystem.h"
#include "engine/UI/VerticalLayoutGroup.h"

using namespace engine;

namespace {

class LayoutTest : public testing_support::UiFixture {
protected:
    // Pass -1 for a size the element should not ask for; flexible width and minimum height default
    // to that.
    RectTransform& Child(const char* name, RectTransform& parent, float prefWidth, float prefHeight,
                         float flexWidth = -1, float minHeight = -1) {
        RectTransform& rt = CreateUiObject(name, &parent.GetTransform());
        rt.GetObject().AddComponent<UiImage>();
        LayoutElement* e = rt.GetObject().AddComponent<LayoutElement>();
        e->preferredWidth = prefWidth;
        e->preferredHeight = prefHeight;
        e->flexibleWidth = flexWidth;
        e->minHeight = minHeight;
        return rt;
    }
    // Left, bottom, right, top edges in screen pixels.
    static Vec4 Edges(const RectTransform& rt) {
        // Corners 0 and 2 are the bottom left and top right, which is enough for a rectangle that
        // is not rotated.
        auto c = rt.WorldCorners();
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
};

// A failure is reported at a line in this helper and not at the caller, so the printed values have
// to tell which call it was.
void ExpectEdges(Vec4 actual, Vec4 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.z, expected.z, 0.01f);
    EXPECT_NEAR(actual.w, expected.w, 0.01f);
}

TEST_F(LayoutTest, VerticalGroupStacksButtonsInsideItsPadding) {
    // A recovery panel: 560 x 244 at the top centre, 160 below the top edge.
    RectTransform& panel =
        Rect("DeathRespawnPanel", nullptr, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -160}, {560, 244});
    VerticalLayoutGroup* v = panel.GetObject().AddComponent<VerticalLayoutGroup>();
    v->childAlignment = TextAnchor::UpperCenter;
    v->spacing = 28;
    v->padding = {18, 18, 18, 18};
    v->childControlWidth = v->childControlHeight = true;
    // The children ask for no width, so expansion gives them the inner width of the panel: 560 -
    // 18 - 18 = 524, from x 698 to 1222.
    v->childForceExpandWidth = true;
    v->childForceExpandHeight = false;
    RectTransform& hospital = Child("RespawnHospitalButton", panel, -1, 58);
    RectTransform& ad = Child("RespawnAdButton", panel, -1, 68);
    RectTransform& load = Child("RespawnLoadButton", panel, -1, 58);
    load.GetObject().SetActive(false);  // hidden children take no room
    Step();

    // Panel: x 680..1240, y 676..920.
    ExpectEdges(Edges(hospital), {698, 844, 1222, 902});
    // Stacking runs down from the top at 920: padding 18 gives 902, the first button's 58 gives
    // 844, the gap of 28 gives 816 and this button's 68 gives 748.
    ExpectEdges(Edges(ad), {698, 748, 1222, 816});
    // Axis 1 is the vertical one. The hidden button adds neither its height nor another gap, which
    // makes 190.
    EXPECT_FLOAT_EQ(v->PreferredSize(1), 18 + 58 + 28 + 68 + 18);

    // Taking the middle one out closes the gap.
    ad.GetObject().AddComponent<LayoutElement>()->ignoreLayout = true;
    load.GetObject().SetActive(true);
    Step();
    // The load button moves up to where the ignored one began, so its top is 816 and its bottom
    // 816 - 58 = 758.
    ExpectEdges(Edges(load), {698, 758, 1222, 816});
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareRoomByFlexibleWeight) {
    RectTransform& row = Box("Row", {0, 0}, {600, 100});
    HorizontalLayoutGroup* h = row.GetObject().AddComponent<HorizontalLayoutGroup>();
    h->padding = {10, 10, 0, 0};
    h->spacing = 20;
    // Forced expansion is off so that the weight of 0 holds and A stays at its preferred 100.
    h->childForceExpandWidth = false;
    h->childForceExpandHeight = true;
    RectTransform& a = Child("A", row, 100, 30, 0);
    RectTransform& b = Child("B", row, 100, 30, 1);
    RectTransform& c = Child("C", row, 100, 30, 2);
    // The spare room is 600 less 20 of padding, 40 of gaps and 300 of preferred widths, which is
    // 240. The weights 0, 1 and 2 then make the children 100, 180 and 260 wide. Their height is
    // stretched from 30 to the full 100.
    Step();
    // Row: x 660..1260, y 490..590. Spare 240 goes 0 : 80 : 160.
    ExpectEdges(Edges(a), {670, 490, 770, 590});
    ExpectEdges(Edges(b), {790, 490, 970, 590});
    ExpectEdges(Edges(c), {990, 490, 1250, 590});
}

TEST_F(LayoutTest, ShortRoomShrinksChildrenTowardsTheirMinimum) {
    RectTransform& column = Box("Column", {0, 0}, {100, 80});
    VerticalLayoutGroup* v = column.GetObject().AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    RectTransform& a = Child("A", column, -1, 60, -1, 20);
    RectTransform& b = Child("B", column, -1, 60, -1, 20);
    Step();
    // The children would like 120 but only 80 is there, and their minimums take 40. The other 40
    // covers half of the 80 they want above the minimum, so each gets 20 + 20 = 40.
    EXPECT_NEAR(a.Rect().height, 40, 1e-3);
    EXPECT_NEAR(b.Rect().height, 40, 1e-3);
    EXPECT_NEAR(Edges(a).w, 580, 1e-3);
    EXPECT_NEAR(Edges(b).w, 540, 1e-3);
}

TEST_F(LayoutTest, WithoutChildControlChildrenKeepTheirSizeAndFollowTheAlignment) {
    RectTransform& box = Box("Box", {0, 0}, {400, 400});
    VerticalLayoutGroup* v = box.GetObject().AddComponent<VerticalLayoutGroup>();
    // With control off the group only positions the children, and their own size deltas decide how
    // large they are.
    v->childControlWidth = v->childControlHeight = false;
    v->childForceExpandWidth = v->childForceExpandHeight = false;
    v->childAlignment = TextAnchor::MiddleCenter;
    v->spacing = 10;
    RectTransform& small = CreateUiObject("Small", &box.GetTransform());
    small.SetSizeDelta({100, 50});
    RectTransform& wide = CreateUiObject("Wide", &box.GetTransform());
    wide.SetSizeDelta({200, 50});
    // Runs this group's layout directly, without a frame.
    v->LayoutNow();
    // Box: x 760..1160, y 340..740; the pair (110 high) sits in the middle.
    ExpectEdges(Edges(small), {910, 545, 1010, 595});
    // The pair spans y 485..595 around the centre at 540. Each child is centred across on its own
    // width, so this one is 100 to either side of x 960.
    ExpectEdges(Edges(wide), {860, 485, 1060, 535});
    EXPECT_NEAR(small.Rect().width, 100, 1e-3);
}

TEST_F(LayoutTest, WrappedTextGrowsTheColumnItSitsIn) {
    RectTransform& column = Rect("Column", nullptr, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {300, 400});
    VerticalLayoutGroup* v = column.GetObject().AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    RectTransform& label = CreateUiObject("Label", &column.GetTransform());
    Text* text = label.GetObject().AddComponent<Text>();
    text->fontSize = 24;
    text->text = "Short";
    Step();
    float oneLine = v->PreferredSize(1);
    EXPECT_GT(oneLine, 24.0f);
    text->text = "A much longer line that cannot fit into three hundred units and has to wrap";
    Step();
    // More than 2.5 times the single line means the text takes at least three lines. The height
    // can only come out right if the text is measured at the width the column gives it.
    EXPECT_GT(v->PreferredSize(1), 2.5f * oneLine);
    EXPECT_NEAR(label.Rect().width, 300, 1e-3);
    EXPECT_NEAR(label.Rect().height, text->PreferredHeight(), 1e-3);
}

// The frame lays a canvas out only when something it is laid out from changed, and then the
// picture follows that change in the same frame.
TEST_F(LayoutTest, TheFrameLaysOutOnlyWhatChangedAndFollowsEveryChange) {
    // A money line: "$" and the amount, right-aligned in a row.
    RectTransform& line = Rect("MoneyLine", nullptr, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {560, 68});
    HorizontalLayoutGroup* row = line.GetObject().AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleRight;
    row->childForceExpandWidth = false;
    RectTransform& sign = CreateUiObject("Sign", &line.GetTransform());
    sign.GetObject().AddComponent<Text>()->text = "$";
    RectTransform& amount = CreateUiObject("Amount", &line.GetTransform());
    Text* money = amount.GetObject().AddComponent<Text>();
    money->fontSize = 40;
    money->text = "0";
    RectTransform& extra = Child("Extra", line, 50, 20);
    extra.GetObject().SetActive(false);
    Step();

    // The counter keeps running, so the checks below compare it with a value taken after the first
    // layout has settled.
    const std::uint64_t before = UiSystem::FrameLayoutPasses();
    Step();
    Step();
    EXPECT_EQ(UiSystem::FrameLayoutPasses(), before) << "nothing changed";

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool movesTheSign;  // more room taken on its right
    };
    // The cases run one after another on the same row and their changes stay in place, so their
    // order matters.
    const Case cases[] = {
        {"the amount's text", [&] { money->text = "1,234,567"; }, true},
        {"a child shown", [&] { extra.GetObject().SetActive(true); }, true},
        {"the row's spacing", [&] { row->spacing = 12; }, true},
        {"the row's size", [&] { line.SetSizeDelta({700, 68}); }, false},
    };
    for (const Case& c : cases) {
        const float signLeft = Edges(sign).x;
        const std::uint64_t passes = UiSystem::FrameLayoutPasses();
        c.apply();
        Step();
        EXPECT_EQ(UiSystem::FrameLayoutPasses(), passes + 1) << c.change;
        if (c.movesTheSign) {
            EXPECT_LT(Edges(sign).x, signLeft) << c.change;
        }
        // A second frame without a change shows that the pass above used up the reason for laying
        // out.
        Step();
        EXPECT_EQ(UiSystem::FrameLayoutPasses(), passes + 1) << c.change << ": laid out again without a change";
    }
    // Right-aligned: the amount ends at the row's right edge whatever it reads.
    EXPECT_NEAR(Edges(extra).z, Edges(line).z, 0.01f);
}

}  // namespace
