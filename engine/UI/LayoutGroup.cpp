/*
 * Sizes and places a group's children one axis at a time. CalculateLayoutInput adds up what the
 * children ask for and stores the totals, which SetLayout later compares with the group's real
 * size to stretch, shrink or align the children. The same totals are what this group reports to a
 * group above it, so nested groups must be calculated before their parents. Placement runs the
 * other way, because SetLayout reads the group's own rectangle, which its parent may just have
 * changed.
 */
#include "engine/UI/LayoutGroup.h"

#include <algorithm>

#include "engine/UI/LayoutElement.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiSystem.h"

namespace engine {
namespace {

// Reads a NaN or infinite padding or spacing as 0, so one bad field cannot spread through the
// totals into the children's positions.
float Finite(float v) {
    return IsFinite(v) ? v : 0.0f;
}

}  // namespace

std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : GetTransform().Children()) {
        Object& o = child->GetObject();
        if (!o.ActiveInHierarchy()) continue;
        RectTransform* rt = o.GetComponent<RectTransform>();
        if (!rt || IgnoresLayout(*rt)) continue;
        out.push_back(rt);
    }
    return out;
}

float HorizontalOrVerticalLayoutGroup::PaddingSum(int axis) const {
    return axis == 0 ? Finite(padding.left) + Finite(padding.right)
                     : Finite(padding.top) + Finite(padding.bottom);
}

float HorizontalOrVerticalLayoutGroup::Spacing() const {
    return Finite(spacing);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min,
                                                 float& preferred, float& flexible) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (control) {
        min = LayoutMinSize(child, axis);
        preferred = LayoutPreferredSize(child, axis);
        flexible = LayoutFlexibleSize(child, axis);
    } else {
        // The size delta equals the real size once SetChildAlongAxis has put both anchors on one
        // point. With minimum and preferred equal, the child's share does not shrink when room is
        // short.
        min = preferred = child.SizeDelta()[axis];
        flexible = 0.0f;
    }
    // This also applies to a child whose size is not controlled: its cell grows, and the child is
    // aligned inside it.
    if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
    float combinedPadding = PaddingSum(axis);
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.0f;
    // True when the axis runs across the group: a vertical group on axis 0 or a horizontal group
    // on axis 1. Across, the largest child decides the totals; along, the children add up.
    bool alongOtherAxis = vertical_ ^ (axis == 1);
    std::vector<RectTransform*> children = LayoutChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + Spacing();
            totalPreferred += preferred + Spacing();
            totalFlexible += flexible;
        }
    }
    // The loop added a spacing after each child, so the one after the last comes off. Three
    // children of 20 with spacing 5 and a padding sum of 10 give 10 + 75 - 5 = 80.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= Spacing();
        totalPreferred -= Spacing();
    }
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = std::max(totalMin, totalPreferred);
    totalFlexible_[axis] = totalFlexible;
}

// Needs a RectTransform on the group, which SetLayout checks first. With 200 available, padding 10
// on both sides and 100 required, the surplus is 80, and an alignment of 0.5 starts at 10 + 40 =
// 50. A negative surplus moves the start back by the same share.
float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    float required = requiredWithoutPadding + PaddingSum(axis);
    float available = GetObject().GetComponent<RectTransform>()->Rect().Size()[axis];
    float surplus = available - required;
    float alignment =
        axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignmentFromTop(childAlignment);
    float start = axis == 0 ? Finite(padding.left) : Finite(padding.top);
    return start + surplus * alignment;
}

void HorizontalOrVerticalLayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos,
                                                        const float* size) {
    child.SetAnchors(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f));
    Vec2 sizeDelta = child.SizeDelta();
    if (size) {
        sizeDelta[axis] = *size;
        child.SetSizeDelta(sizeDelta);
    }
    Vec2 position = child.AnchoredPosition();
    Vec2 pivot = child.Pivot();
    // The position is the pivot's, not the edge's, and y points up while pos counts down from the
    // top. For pos 10, size 40 and pivot 0.5 this gives x = 30 or y = -30.
    position[axis] =
        axis == 0 ? pos + sizeDelta[axis] * pivot[axis] : -pos - sizeDelta[axis] * (1.0f - pivot[axis]);
    child.SetAnchoredPosition(position);
}

// Along the row this relies on totals from CalculateLayoutInput for the same axis and the same
// children. Across it, the sizes are read afresh from each child.
void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    RectTransform* self = GetObject().GetComponent<RectTransform>();
    if (!self) return;
    float size = self->Rect().Size()[axis];
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float alignment =
        axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignmentFromTop(childAlignment);
    bool alongOtherAxis = vertical_ ^ (axis == 1);
    std::vector<RectTransform*> children = LayoutChildren();
    if (alongOtherAxis) {
        float innerSize = size - PaddingSum(axis);
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, min, preferred, flexible);
            float upper = flexible > 0.0f ? size : preferred;
            // The minimum wins even if the child then overflows. With an inner size of 180,
            // minimum 50 and preferred 100, a rigid child gets 100 and a flexible one 180.
            float required = innerSize < min ? min : (innerSize > upper ? upper : innerSize);
            float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, &required);
            } else {
                float offsetInCell = (required - child->SizeDelta()[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell, nullptr);
            }
        }
        return;
    }
    float pos = axis == 0 ? Finite(padding.left) : Finite(padding.top);
    float flexibleMultiplier = 0.0f;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0.0f) {
        if (totalFlexible_[axis] == 0.0f) {
            // The stored total includes the padding and StartOffset adds it again, so it is taken
            // out here.
            pos = StartOffset(axis, totalPreferred_[axis] - PaddingSum(axis));
        } else if (totalFlexible_[axis] > 0.0f) {
            flexibleMultiplier = surplus / totalFlexible_[axis];
        }
    }
    float minMaxLerp = 0.0f;
    // Guards the division. When the totals are equal there is no range to shrink through, so 0
    // serves as well as any other factor.
    if (totalMin_[axis] != totalPreferred_[axis]) {
        minMaxLerp = Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    }
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        // With size 150, total minimum 100 and total preferred 200, the factor is 0.5, so a child
        // of 40 to 100 gets 70. With surplus the factor is 1 or the range is empty, so flexible
        // room is added on top of the full preferred size.
        float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, &childSize);
        } else {
            float offsetInCell = (childSize - child->SizeDelta()[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell, nullptr);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // pull its neighbours out of place.
        pos += childSize + Spacing();
    }
}

void HorizontalOrVerticalLayoutGroup::LayoutNow() {
    UiSystem::LayoutSubtree(GetTransform());
}

}  // namespace engine
