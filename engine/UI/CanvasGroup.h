#pragma once
// An alpha group: multiplies the alpha of every graphic below it, and can make the widgets
// below it non-interactable or let the pointer pass through them. Groups nest (their alphas
// multiply) unless a group ignores its parents.
#include "engine/Core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;  // clamped to [0, 1] where it is read; NaN reads as 1
    bool interactable = true;
    bool blocksRaycasts = true;  // false: graphics below catch no pointer
    bool ignoreParentGroups = false;

    float Alpha() const;
};

}  // namespace engine
