#pragma once
// The events of widgets (a button's click, a toggle's or slider's value change). Unlike the
// plain Event, a handler can be bound under a name and the component it belongs to, and the
// bindings can be listed, looked up, switched off and removed by that name. Binding a name
// again on the same target replaces the earlier binding, so a handler is never bound twice.
// Bindings of a destroyed target are skipped and dropped. Handlers run in binding order; one
// removed during a delivery is skipped from then on, one added during a delivery first hears
// the next Invoke.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Core/Ref.h"

namespace engine {

struct UiBindingInfo {
    std::string name;                   // empty for anonymous listeners
    const RefTarget* target = nullptr;  // null for anonymous listeners
    bool enabled = true;
};

template <typename... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    // Binds `handler` as `name` of `target`, replacing a binding of the same name and target.
    void AddListener(const RefTarget* target, std::string name, Handler handler) {
        for (auto& slot : slots_) {
            if (!slot->removed && slot->named && slot->target == target && slot->name == name) {
                slot->removed = true;
            }
        }
        auto slot = NewSlot(std::move(handler));
        slot->named = true;
        slot->name = std::move(name);
        slot->target = target;
        if (target) slot->token = target->LifeToken();
        slots_.push_back(std::move(slot));
        CompactIfIdle();
    }
    // An anonymous listener; keep the handle to remove it.
    Handle AddListener(Handler handler) {
        auto slot = NewSlot(std::move(handler));
        Handle id = slot->id;
        slots_.push_back(std::move(slot));
        return id;
    }

    bool RemoveListener(const RefTarget* target, std::string_view name) {
        bool found = false;
        for (auto& slot : slots_) {
            if (!slot->removed && slot->named && slot->target == target && slot->name == name) {
                slot->removed = true;
                found = true;
            }
        }
        CompactIfIdle();
        return found;
    }
    bool RemoveListener(Handle handle) {
        bool found = false;
        for (auto& slot : slots_) {
            if (!slot->removed && slot->id == handle) {
                slot->removed = true;
                found = true;
            }
        }
        CompactIfIdle();
        return found;
    }
    // Every binding of a target.
    void RemoveListeners(const RefTarget* target) {
        for (auto& slot : slots_) {
            if (slot->named && slot->target == target) slot->removed = true;
        }
        CompactIfIdle();
    }
    void RemoveAllListeners() {
        for (auto& slot : slots_) slot->removed = true;
        CompactIfIdle();
    }

    // True when `target` has a binding of that name (only enabled ones when enabledOnly).
    bool HasListener(const RefTarget* target, std::string_view name, bool enabledOnly = false) const {
        for (auto& slot : slots_) {
            if (Live(*slot) && slot->named && slot->target == target && slot->name == name &&
                (!enabledOnly || slot->enabled)) {
                return true;
            }
        }
        return false;
    }
    // A switched-off binding stays listed but is not called.
    bool SetListenerEnabled(const RefTarget* target, std::string_view name, bool enabled) {
        bool found = false;
        for (auto& slot : slots_) {
            if (Live(*slot) && slot->named && slot->target == target && slot->name == name) {
                slot->enabled = enabled;
                found = true;
            }
        }
        return found;
    }

    std::vector<UiBindingInfo> Bindings() const {
        std::vector<UiBindingInfo> out;
        for (auto& slot : slots_) {
            if (Live(*slot)) out.push_back({slot->name, slot->target, slot->enabled});
        }
        return out;
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& slot : slots_) n += Live(*slot);
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            Slot* slot = slots_[i].get();
            if (!Live(*slot)) {
                slot->removed = true;
                continue;
            }
            if (slot->enabled) slot->fn(args...);
        }
        --depth_;
        CompactIfIdle();
    }

private:
    struct Slot {
        Handle id = 0;
        Handler fn;
        bool named = false;
        std::string name;
        const RefTarget* target = nullptr;
        std::weak_ptr<char> token;
        bool enabled = true;
        bool removed = false;
    };

    std::unique_ptr<Slot> NewSlot(Handler handler) {
        auto slot = std::make_unique<Slot>();
        slot->id = nextId_++;
        slot->fn = std::move(handler);
        return slot;
    }
    static bool Live(const Slot& slot) {
        if (slot.removed) return false;
        return !slot.target || !slot.token.expired();
    }
    void CompactIfIdle() {
        if (depth_ == 0) {
            std::erase_if(slots_, [](const std::unique_ptr<Slot>& s) { return !Live(*s); });
        }
    }

    std::vector<std::unique_ptr<Slot>> slots_;
    Handle nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
