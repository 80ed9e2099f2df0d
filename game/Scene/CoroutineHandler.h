#pragma once
// The runner of timed routines for code without a component of its own: one persistent object
// "CoroutineHandler", made on first use and kept across scene loads; a second one removes
// itself.
#include "engine/Core/Component.h"
#include "engine/Core/Routine.h"

namespace game {

class CoroutineHandler : public engine::Component {
public:
    static constexpr const char* ObjectName = "CoroutineHandler";

    static engine::RoutineId StartStaticCoroutine(engine::Routine routine);
    static CoroutineHandler* Instance();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
