#pragma once
// Keeps a part of an NPC model in step with another transform: late in every frame it copies
// the source's local rotation (and, when asked, its local position) onto its own transform.
// Without a source it does nothing.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Object;
}

namespace game {

class CopyLocalTransform : public engine::Component {
public:
    engine::Ref<engine::Object> source;
    bool copyLocalPosition = false;
    bool copyLocalRotation = true;

    void LateUpdate() override;
};

}  // namespace game
