#pragma once
// Weak handles to engine objects. Every Object and Component carries a life token; a Ref<T>
// holds the pointer plus a weak view of that token and reads empty once the target has been
// destroyed (at the deferred-destruction point of the frame). Refs are cheap to copy and never
// keep anything alive.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class RefTarget {
public:
    RefTarget() : token_(std::make_shared<char>(0)) {}
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() = default;

    std::weak_ptr<char> LifeToken() const { return token_; }
    bool IsAliveRefTarget() const { return token_ != nullptr; }

protected:
    // Called by the engine when the object is destroyed; every Ref to it reads empty afterwards.
    void ExpireRefs() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            ptr_ = target;
            token_ = AsTarget(target)->LifeToken();
        }
    }
    // For interfaces that are not RefTargets themselves: the token of the component behind it.
    Ref(T* target, std::weak_ptr<char> token) : ptr_(target), token_(std::move(token)) {}

    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.Get()), token_(other.Token()) {
        if (!ptr_) token_.reset();
    }

    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsSet() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    const std::weak_ptr<char>& Token() const { return token_; }

    // Two refs are equal when they name the same live target (or both are empty).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <typename U>
    static const RefTarget* AsTarget(U* p) {
        if constexpr (std::is_base_of_v<RefTarget, U>) {
            return p;
        } else {
            return dynamic_cast<const RefTarget*>(p);
        }
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace engine
