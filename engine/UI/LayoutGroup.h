#pragma once
// Layout groups place their active children (in sibling order) in a row or a column inside
// the group's rectangle minus its padding, with `spacing` UI units between them.
//
// Along the row (or column) each child gets its preferred size; room left over goes to the
// children with a flexible size (force expand gives every child at least a weight of 1), and
// when room is short the sizes shrink from preferred towards minimum. Without flexible
// children the row is placed by the child alignment. Across it, each child fills the inner
// size (clamped between its minimum and its preferred size unless it is flexible) and is
// aligned by the child alignment. With child control off for an axis the children keep their
// own size on it and only move. Children are anchored to the group's top-left corner.
// The UI runs layout every frame before it hit-tests and draws; LayoutNow() does it at once.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/UI/ILayoutElement.h"
#include "engine/UI/TextAnchor.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    bool IsVertical() const { return vertical_; }

    // The two steps of the layout pass for one axis: sizes bottom-up, then placement top-down.
    void CalculateLayoutInput(int axis);
    void SetLayout(int axis);
    // Lays out this group's subtree now (both axes).
    void LayoutNow();

    float MinSize(int axis) const override { return totalMin_[axis]; }
    float PreferredSize(int axis) const override { return totalPreferred_[axis]; }
    float FlexibleSize(int axis) const override { return totalFlexible_[axis]; }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    std::vector<RectTransform*> LayoutChildren() const;
    void ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                    float& flexible) const;
    float StartOffset(int axis, float requiredWithoutPadding) const;
    float PaddingSum(int axis) const;
    float Spacing() const;
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, const float* size);

    bool vertical_;
    float totalMin_[2] = {0.0f, 0.0f};
    float totalPreferred_[2] = {0.0f, 0.0f};
    float totalFlexible_[2] = {0.0f, 0.0f};
};

}  // namespace engine
