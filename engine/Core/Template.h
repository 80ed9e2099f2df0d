#pragma once
// Templates: named factories that build an object hierarchy (a character, a car, a pickup).
// A template keeps one identity for the whole process, so pools can tell which template an
// instance came from. Instantiate builds it, places it at a pose and under a parent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Core/Math.h"

namespace engine {

class Object;
class Scene;
class Transform;

class Template {
public:
    using Factory = std::function<Object*(Scene& scene)>;
    Template(std::string name, Factory factory, std::uint64_t id)
        : name_(std::move(name)), factory_(std::move(factory)), id_(id) {}

    const std::string& Name() const { return name_; }
    std::uint64_t Id() const { return id_; }
    Object* Build(Scene& scene) const;

private:
    std::string name_;
    Factory factory_;
    std::uint64_t id_;
};

class TemplateRegistry {
public:
    // Registering a name again replaces its factory but keeps its identity.
    static const Template& Register(std::string name, Template::Factory factory);
    static const Template* Find(std::string_view name);
    static void Clear();
};

// Builds the template in the parent's scene (or the current scene), at the world pose, as a
// child of parent when given. Returns null when the factory fails.
Object* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                    Transform* parent = nullptr);
Object* Instantiate(const Template& tmpl, Transform* parent = nullptr);

}  // namespace engine
