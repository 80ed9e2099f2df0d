/*
 * Picks the canvas a dialog belongs on and builds the dialog there from its template.
 * InstantiateDialog asks FindDialogCanvas first and gives up with null, before creating anything,
 * when there is no canvas.
 */
#include "game/Interaction/DialogCanvas.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/HUDController.h"

namespace game {
namespace {

// Counts the parents above a transform: 0 for a root, 2 for a grandchild of one.
int Depth(const engine::Transform& t) {
    int d = 0;
    for (const engine::Transform* p = t.Parent(); p; p = p->Parent()) ++d;
    return d;
}

}  // namespace

engine::Canvas* FindDialogCanvas(engine::Scene& scene) {
    if (HUDController* hud = scene.FindObjectOfType<HUDController>(true)) {
        if (engine::Canvas* c = hud->GetComponentInParent<engine::Canvas>(true)) return c;
    }
    engine::Canvas* best = nullptr;
    for (engine::Canvas* c : scene.FindObjectsOfType<engine::Canvas>()) {
        if (!c->IsRootCanvas()) continue;
        // A higher sorting order wins outright; depth only settles a tie, so order 5 at depth 0
        // beats order 3 at depth 4. On a full tie the canvas found first stays.
        if (!best || c->SortingOrder() > best->SortingOrder() ||
            (c->SortingOrder() == best->SortingOrder() && Depth(c->GetTransform()) > Depth(best->GetTransform()))) {
            best = c;
        }
    }
    return best;
}

ModalDialog* InstantiateDialog(const engine::Template& dialogTemplate, engine::Scene& scene) {
    engine::Canvas* canvas = FindDialogCanvas(scene);
    if (!canvas) return nullptr;
    engine::Object* copy = engine::Instantiate(dialogTemplate, &canvas->GetTransform());
    if (!copy) return nullptr;
    copy->SetName(dialogTemplate.Name());
    // A template without a RectTransform keeps its own size and scale.
    if (auto* rt = copy->GetComponent<engine::RectTransform>()) {
        rt->StretchToParent();
        copy->GetTransform().SetLocalScale(engine::Vec3{1.0f});
    }
    copy->GetTransform().SetAsLastSibling();
    return copy->GetComponentInChildren<ModalDialog>(true);
}

}  // namespace game
