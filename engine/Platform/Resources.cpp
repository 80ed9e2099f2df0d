#include "engine/Platform/Resources.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "engine/Core/Log.h"

namespace engine {

namespace {
struct Entry {
    std::type_index type{typeid(void)};
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> cached;
    unsigned generation = 0;  // changes when the name is registered again
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
    unsigned nextGeneration = 1;
};
// Names whose factory is running on this thread: a factory that loads its own name would
// otherwise recurse for ever. Other threads may load the same name meanwhile.
thread_local std::set<std::string, std::less<>> tLoading;
Registry& RegistryState() {
    static Registry registry;
    return registry;
}
}  // namespace

void Resources::RegisterErased(std::string name, std::type_index type, ErasedFactory factory) {
    if (name.empty() || !factory) {
        Log::Warning("Resources",
                     Str("ignored a registration without {}", name.empty() ? "a name" : "a factory"));
        return;
    }
    Entry replaced;  // freed after the lock is released
    auto& r = RegistryState();
    std::lock_guard lock(r.mutex);
    Entry& e = r.entries[name];
    replaced = std::move(e);
    e = Entry{};
    e.type = type;
    e.factory = std::move(factory);
    e.generation = r.nextGeneration++;
}

std::shared_ptr<void> Resources::LoadErased(std::string_view name, std::type_index type) {
    auto& r = RegistryState();
    std::function<std::shared_ptr<void>()> factory;
    unsigned generation = 0;
    {
        std::unique_lock lock(r.mutex);
        auto it = r.entries.find(name);
        if (it == r.entries.end()) {
            lock.unlock();
            Log::Warning("Resources", Str("no resource named \"{}\"", name));
            return nullptr;
        }
        if (it->second.type != type) {
            lock.unlock();
            Log::Warning("Resources", Str("\"{}\" is not of the requested type", name));
            return nullptr;
        }
        if (it->second.cached) return it->second.cached;
        if (tLoading.contains(name)) {
            lock.unlock();
            Log::Warning("Resources", Str("\"{}\" needs itself to load", name));
            return nullptr;
        }
        factory = it->second.factory;
        generation = it->second.generation;
    }

    // The factory runs without the lock so that it may load other resources.
    struct LoadingMark {
        std::set<std::string, std::less<>>::iterator it;
        ~LoadingMark() { tLoading.erase(it); }
    };
    std::shared_ptr<void> made;
    {
        LoadingMark mark{tLoading.emplace(name).first};
        made = factory();
    }

    std::unique_lock lock(r.mutex);
    if (!made) {
        lock.unlock();
        Log::Warning("Resources", Str("the factory of \"{}\" made nothing", name));
        return nullptr;
    }
    auto it = r.entries.find(name);
    // Cache only when the registration the object came from is still the current one.
    if (it != r.entries.end() && it->second.generation == generation) {
        if (it->second.cached) return it->second.cached;  // another thread was first
        it->second.cached = made;
    }
    return made;
}

bool Resources::IsRegistered(std::string_view name) {
    auto& r = RegistryState();
    std::lock_guard lock(r.mutex);
    return r.entries.find(name) != r.entries.end();
}

// The removed objects are freed after the lock is released, so that their destructors may
// use the registry.
void Resources::Unregister(std::string_view name) {
    Entry released;
    auto& r = RegistryState();
    std::lock_guard lock(r.mutex);
    if (auto it = r.entries.find(name); it != r.entries.end()) {
        released = std::move(it->second);
        r.entries.erase(it);
    }
}

void Resources::ClearCache() {
    std::vector<std::shared_ptr<void>> released;
    auto& r = RegistryState();
    std::lock_guard lock(r.mutex);
    for (auto& [name, e] : r.entries) released.push_back(std::move(e.cached));
}

void Resources::ResetForTests() {
    std::map<std::string, Entry, std::less<>> released;
    {
        auto& r = RegistryState();
        std::lock_guard lock(r.mutex);
        released.swap(r.entries);
    }
}

}  // namespace engine
