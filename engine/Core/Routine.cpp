/*
 * Runs component-owned coroutines from a list of records, each holding the root of a chain linked
 * through the promises' child and parent. An awaiter's await_suspend stores a wait condition in
 * the promise; Tick tests it with Ready on the innermost coroutine and resumes that one through
 * Advance. Stopping sets a flag and frees the frames at once unless the routine is executing; the
 * record itself leaves the list in Tick's final sweep or in Clear.
 */
#include "engine/Core/Routine.h"

#include <exception>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"

namespace engine {

// Rethrows to learn the type, then swallows the exception: the coroutine reaches its final suspend
// and counts as done, so an awaiting caller continues as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine", Str("A routine ended with an exception: {}", e.what()));
    } catch (...) {
        Log::Error("Routine", "A routine ended with an unknown exception.");
    }
}

void Routine::DestroyChain(Handle root) {
    // Walk to the innermost nested routine first, then free outwards.
    std::vector<Handle> chain;
    // All handles are collected before any destroy, because the child link is stored in the frame
    // that destroy frees.
    for (Handle h = root; h; h = h.promise().child) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

void Routine::await_suspend(Handle caller) noexcept {
    // Ownership leaves the Routine object, whose destructor would otherwise free the frame too;
    // from here Advance or DestroyChain frees it.
    Handle child = Release();
    caller.promise().child = child;
    caller.promise().wait = WaitKind::None;
    child.promise().parent = caller;
    child.promise().wait = WaitKind::Frame;  // runs in this same pass, see Tick
    // With -1 the Frame test already passes at frame count 0, so the child is not held back a
    // frame.
    child.promise().frame = -1;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    // At game time 10.0 a wait of 0.5 gives 10.5; the first Tick at or past that resumes the
    // routine, and any overshoot is not deducted from its next wait.
    h.promise().wait = WaitKind::GameTime;
    h.promise().until = Time::GameTimeD() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealTime;
    h.promise().until = Time::RealtimeSinceStartupD() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Frame;
    // Ready tests with a strict greater-than, so a wait begun in frame 7 stays closed in that
    // frame's Tick and opens in frame 8.
    h.promise().frame = Time::FrameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    // An empty predicate gets here too, since await_ready returned false for it; Ready then lets
    // it pass at the next check.
    h.promise().predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::While;
    h.promise().predicate = std::move(predicate);
}

namespace {

// Held by unique_ptr so its address stays valid when a routine starts another one and the list
// grows during Advance.
struct Record {
    RoutineId id = 0;
    const Component* owner = nullptr;
    Ref<Component> ownerRef;
    Routine::Handle root;
    bool stopped = false;
    bool running = false;
};

struct SchedulerState {
    std::vector<std::unique_ptr<Record>> records;
    RoutineId nextId = 1;
};

SchedulerState& Scheduler() {
    static SchedulerState s;
    return s;
}

Routine::Handle Leaf(Routine::Handle root) {
    Routine::Handle h = root;
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool Ready(Routine::promise_type& p) {
    switch (p.wait) {
        case WaitKind::None: return true;
        case WaitKind::GameTime: return Time::GameTimeD() >= p.until;
        case WaitKind::RealTime: return Time::RealtimeSinceStartupD() >= p.until;
        case WaitKind::Frame: return Time::FrameCount() > p.frame;
        case WaitKind::Until: return !p.predicate || p.predicate();
        case WaitKind::While: return !p.predicate || !p.predicate();
    }
    return true;
}

// Resumes the routine's innermost step; when a nested routine ends its caller goes on at once.
// Returns true when the whole routine has ended.
bool Advance(Record& r, bool first) {
    Routine::Handle leaf = Leaf(r.root);
    if (!first && !Ready(leaf.promise())) return false;
    r.running = true;
    while (true) {
        leaf.promise().wait = WaitKind::None;
        leaf.promise().predicate = nullptr;
        leaf.resume();
        if (r.stopped) break;
        if (!leaf.done()) {
            // A nested routine was awaited: run it now, up to its first wait.
            if (leaf.promise().child) {
                leaf = leaf.promise().child;
                continue;
            }
            break;
        }
        Routine::Handle parent = leaf.promise().parent;
        if (!parent) break;
        // Unlinked before the frame goes, so a later Leaf or DestroyChain cannot follow a handle
        // to freed memory.
        parent.promise().child = {};
        leaf.destroy();
        leaf = parent;
    }
    r.running = false;
    return r.stopped || r.root.done();
}

void Free(Record& r) {
    if (r.root) Routine::DestroyChain(r.root);
    r.root = {};
}

}  // namespace

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto rec = std::make_unique<Record>();
    rec->id = Scheduler().nextId++;
    rec->owner = owner;
    rec->ownerRef = Ref<Component>(owner);
    rec->root = routine.Release();
    Record* r = rec.get();
    RoutineId id = r->id;
    // Listed before its first run, so a Stop, StopAll or CountFor made from inside the routine
    // finds it.
    Scheduler().records.push_back(std::move(rec));
    if (Advance(*r, true)) {
        r->stopped = true;
    }
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& r : Scheduler().records) {
        if (r->id == id) {
            r->stopped = true;
            // The record stays listed even when its frames go, since the call may come from a
            // routine Tick is resuming while it walks the list.
            if (!r->running) Free(*r);
        }
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& r : Scheduler().records) {
        if (r->owner == owner && !r->stopped) {
            r->stopped = true;
            if (!r->running) Free(*r);
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) {
    for (auto& r : Scheduler().records) {
        if (r->id == id) return !r->stopped;
    }
    return false;
}

int RoutineScheduler::Count() {
    int n = 0;
    for (auto& r : Scheduler().records) n += !r->stopped;
    return n;
}

int RoutineScheduler::CountFor(const Component* owner) {
    int n = 0;
    for (auto& r : Scheduler().records) n += !r->stopped && r->owner == owner;
    return n;
}

void RoutineScheduler::Tick() {
    auto& records = Scheduler().records;
    // Routines started during the pass land past count and wait for the next Tick; indexing
    // survives the reallocation such a start can cause.
    const size_t count = records.size();
    for (size_t i = 0; i < count; ++i) {
        Record* r = records[i].get();
        if (r->stopped) continue;
        // Also true for a routine started with a null owner: it gets its first stretch in Start
        // and ends here.
        if (!r->ownerRef) {
            r->stopped = true;
            continue;
        }
        if (Advance(*r, false)) r->stopped = true;
    }
    for (auto& r : records) {
        if (r->stopped && !r->running) Free(*r);
    }
    std::erase_if(records, [](const std::unique_ptr<Record>& r) { return r->stopped && !r->running; });
}

void RoutineScheduler::Clear() {
    for (auto& r : Scheduler().records) {
        // A routine calling this from inside itself is just marked; its frames and record stay
        // until a later sweep.
        r->stopped = true;
        if (!r->running) Free(*r);
    }
    std::erase_if(Scheduler().records, [](const std::unique_ptr<Record>& r) { return !r->running; });
}

}  // namespace engine
