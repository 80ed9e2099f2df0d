#pragma once
// Named resources: content registers a factory for each name ("Notifications/Profile", ...)
// and code anywhere loads it by name and type. The names are keys, not file paths.
// A resource is made on its first successful Load and cached for the rest of the run (or until
// its name is registered again or the cache is cleared), so every Load of a name returns the
// same object. An unknown name, a type other than the registered one, or a factory that makes
// nothing gives nullptr and a warning.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Resources {
public:
    template <class T>
    using Factory = std::function<std::shared_ptr<T>()>;

    // Registers (or replaces) the factory for `name`; replacing drops the cached object.
    template <class T>
    static void Register(std::string name, Factory<T> factory) {
        ErasedFactory erased;
        if (factory) {
            erased = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        }
        RegisterErased(std::move(name), typeid(T), std::move(erased));
    }

    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        return std::static_pointer_cast<T>(LoadErased(name, typeid(T)));
    }

    static bool IsRegistered(std::string_view name);
    static void Unregister(std::string_view name);
    // Forgets every cached object; the next Load makes them again.
    static void ClearCache();
    // Forgets every registration.
    static void ResetForTests();

private:
    using ErasedFactory = std::function<std::shared_ptr<void>()>;
    static void RegisterErased(std::string name, std::type_index type, ErasedFactory factory);
    static std::shared_ptr<void> LoadErased(std::string_view name, std::type_index type);
};

}  // namespace engine
