/*
 * Checks how routines, written as coroutines, are started by a component and resumed by the
 * scheduler frame by frame. StartRoutine runs a body at once up to its first wait; after that,
 * each Step of the scene fixture gives it a chance to go on. The bodies write to locals of the
 * test by reference or pointer, so those variables must outlive the routine. The checks then read
 * the locals and the scheduler's counts.
 */
#include <vector>

#include "support/SceneFixture.h"
#include "engine/Core/Component.h"

using namespace engine;

namespace {

class Host : public Component {};

class RoutineTest : public testing_support::SceneFixture {
protected:
    // Steps one frame before returning, so a test starts with a component that has already been
    // through a frame, and its ticks count from its own StartRoutine call.
    Host* MakeHost() {
        Host* h = Create("Host")->AddComponent<Host>();
        Step();
        return h;
    }
};

Routine CountTicks(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

Routine WaitGame(float seconds, bool& done) {
    co_await WaitForSeconds(seconds);
    done = true;
}

Routine WaitReal(float seconds, bool& done) {
    co_await WaitForSecondsRealtime(seconds);
    done = true;
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    Host* h = MakeHost();
    int ticks = 0;
    h->StartRoutine(CountTicks(ticks));
    EXPECT_EQ(ticks, 1);
    Step(3);
    // One tick at the start plus one for each of the three frames.
    EXPECT_EQ(ticks, 4);
}

TEST_F(RoutineTest, GameTimeWaitsStandStillWhilePausedRealTimeWaitsDoNot) {
    Host* h = MakeHost();
    bool gameDone = false, realDone = false;
    h->StartRoutine(WaitGame(0.5f, gameDone));
    h->StartRoutine(WaitReal(0.5f, realDone));
    Time::SetTimeScale(0);
    StepSeconds(1.0f);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // None of the paused second counted towards the 0.5 s of game time, so the wait still needs
    // its full length; 0.6 s covers it.
    StepSeconds(0.6f);
    EXPECT_TRUE(gameDone);
}

TEST_F(RoutineTest, StoppedWhenTheOwnerIsDisabledOrDestroyed) {
    Host* a = MakeHost();
    Host* b = MakeHost();
    int ta = 0, tb = 0;
    a->StartRoutine(CountTicks(ta));
    b->StartRoutine(CountTicks(tb));
    a->SetEnabled(false);
    Destroy(&b->GetObject());
    Step(3);
    EXPECT_EQ(ta, 1);
    // Destroying the object may leave its routine one more tick, so 2 is allowed here, while
    // disabling must stop it at exactly 1.
    EXPECT_LE(tb, 2);
    EXPECT_EQ(RoutineScheduler::CountFor(a), 0);
    a->SetEnabled(true);
    Step(2);
    EXPECT_EQ(ta, 1);  // re-enabling does not bring a stopped routine back
}

TEST_F(RoutineTest, RoutineCanStopItselfAndDestroyItsOwner) {
    Host* h = MakeHost();
    Ref<Host> ref(h);
    int after = 0;
    RoutineId id = 0;
    // Takes its data as parameters because those are copied into the coroutine frame, while
    // captures would stay in the lambda object. The id comes by pointer: it is assigned only when
    // StartRoutine returns, and the first wait delays the read until then.
    auto selfStop = [](Host* host, RoutineId* myId, int* afterStop) -> Routine {
        co_await NextFrame{};
        host->StopRoutine(*myId);
        co_await NextFrame{};
        ++*afterStop;  // never reached
    };
    id = h->StartRoutine(selfStop(h, &id, &after));
    auto killer = [](Host* host) -> Routine {
        co_await NextFrame{};
        // Destroys the owner from inside a routine it owns, so the scheduler must cope with losing
        // the routine it is resuming.
        Destroy(&host->GetObject());
        co_await NextFrame{};
    };
    h->StartRoutine(killer(h));
    Step(4);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(RoutineScheduler::IsRunning(id));
    EXPECT_FALSE(ref);
    EXPECT_EQ(RoutineScheduler::Count(), 0);
}

Routine Child(std::vector<int>& trace) {
    trace.push_back(1);
    co_await NextFrame{};
    trace.push_back(2);
}

Routine Parent(std::vector<int>& trace) {
    trace.push_back(0);
    co_await Child(trace);
    trace.push_back(3);
    // The trace never gets past four entries, so this keeps the parent waiting until it is
    // stopped.
    co_await WaitUntil([&trace] { return trace.size() > 10; });
}

TEST_F(RoutineTest, NestedRoutineRunsBeforeItsCallerGoesOn) {
    Host* h = MakeHost();
    std::vector<int> trace;
    RoutineId id = h->StartRoutine(Parent(trace));
    EXPECT_EQ(trace, (std::vector<int>{0, 1}));
    Step();
    // The child ends and the parent goes on within the same frame; awaiting a routine costs no
    // extra frame.
    EXPECT_EQ(trace, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(RoutineScheduler::IsRunning(id));
    h->StopRoutine(id);  // frees the frame while it waits: the sanitizer checks the cleanup
    Step();
    EXPECT_FALSE(RoutineScheduler::IsRunning(id));
}

TEST_F(RoutineTest, InactiveComponentCannotStartRoutines) {
    Host* h = MakeHost();
    h->SetEnabled(false);
    int ticks = 0;
    // Id 0 means that nothing was started. The body did not run even to its first wait, or ticks
    // would be 1.
    EXPECT_EQ(h->StartRoutine(CountTicks(ticks)), 0u);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
