#pragma once
// What a component tells layout groups about the size it wants along an axis (0 horizontal,
// 1 vertical): a minimum, a preferred size and a flexible weight that shares out spare room.
// A negative value means "no opinion". Among the elements of one object the highest priority
// with an opinion wins; on equal priority the largest value wins.
namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    virtual float FlexibleSize(int axis) const = 0;
    virtual int LayoutPriority() const { return 0; }
};

}  // namespace engine
