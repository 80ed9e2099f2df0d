/*
 * Walks from a struck object up through its parents to the first usable component, passing over
 * disabled ones.
 */
#include "game/Core/IInteractable.h"

#include "engine/Core/Component.h"
#include "engine/Core/Object.h"

namespace game {

IInteractable* FindInteractable(engine::Object& struck) {
    for (engine::Transform* t = &struck.GetTransform(); t; t = t->Parent()) {
        engine::Object& o = t->GetObject();
        // An inactive object is skipped, but the climb goes on to its parent.
        if (!o.ActiveInHierarchy()) continue;
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (!c || !c->IsActiveAndEnabled()) continue;
            if (auto* it = dynamic_cast<IInteractable*>(c)) return it;
        }
    }
    return nullptr;
}

}  // namespace game
