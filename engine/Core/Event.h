#pragma once
// Synchronous multicast events. Listeners run in subscription order inside Raise. A listener
// removed during a delivery is skipped from then on; one added during a delivery first hears the
// next Raise. Raise may be called re-entrantly from a listener.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventHandle = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventHandle Subscribe(Listener listener) {
        auto slot = std::make_unique<Slot>();
        slot->id = nextId_++;
        slot->fn = std::move(listener);
        EventHandle id = slot->id;
        slots_.push_back(std::move(slot));
        return id;
    }

    // Returns false when the handle is unknown (already removed or never added).
    bool Unsubscribe(EventHandle handle) {
        for (auto& slot : slots_) {
            if (slot && slot->id == handle && !slot->removed) {
                slot->removed = true;
                if (depth_ == 0) Compact();
                return true;
            }
        }
        return false;
    }

    void Raise(Args... args) {
        ++depth_;
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            Slot* slot = slots_[i].get();
            if (!slot->removed) slot->fn(args...);
        }
        if (--depth_ == 0) Compact();
    }

    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& slot : slots_) n += !slot->removed;
        return n;
    }

    void Clear() {
        for (auto& slot : slots_) slot->removed = true;
        if (depth_ == 0) Compact();
    }

private:
    struct Slot {
        EventHandle id = 0;
        Listener fn;
        bool removed = false;
    };

    void Compact() {
        std::erase_if(slots_, [](const std::unique_ptr<Slot>& s) { return s->removed; });
    }

    std::vector<std::unique_ptr<Slot>> slots_;
    EventHandle nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
