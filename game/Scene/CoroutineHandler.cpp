/*
 * Keeps one routine runner in a function-local static slot that Awake fills and OnDestroy empties.
 * Instance only creates the object and then reads the slot, so it depends on Awake having run by
 * then.
 */
#include "game/Scene/CoroutineHandler.h"

#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace game {
namespace {
engine::Ref<CoroutineHandler>& Slot() {
    static engine::Ref<CoroutineHandler> slot;
    return slot;
}
}  // namespace

CoroutineHandler* CoroutineHandler::Instance() {
    if (!Slot().IsSet()) {
        engine::Object* o = engine::SceneManager::Persistent().CreateObject(ObjectName);
        o->AddComponent<CoroutineHandler>();
    }
    return Slot().Get();
}

engine::RoutineId CoroutineHandler::StartStaticCoroutine(engine::Routine routine) {
    CoroutineHandler* runner = Instance();
    return runner ? runner->StartRoutine(std::move(routine)) : 0;
}

void CoroutineHandler::Awake() {
    if (Slot().IsSet() && Slot().Get() != this) {
        engine::Destroy(&GetObject());
        return;
    }
    Slot() = this;
    GetObject().DontDestroyOnLoad();
}

void CoroutineHandler::OnDestroy() {
    // A duplicate turned away by Awake can also get here, so only the registered runner may clear
    // the slot.
    if (Slot().Get() == this) Slot() = {};
}

}  // namespace game
