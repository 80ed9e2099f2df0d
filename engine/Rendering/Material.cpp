/*
 * Keeps a material's colours and numbers in maps keyed by canonical property name, so a value set
 * under one alias is found under another. The setters refuse non-finite input and mark the cached
 * surface values stale; Surface() rebuilds them on the next read. The main texture is held apart
 * from the maps.
 */
#include "engine/Rendering/Material.h"

#include <array>
#include <atomic>

#include "engine/Core/Log.h"

namespace engine {
namespace {
// Atomic, so materials created on different threads still get distinct ids. Counting starts at 1.
std::atomic<std::uint64_t> nextMaterialId{1};

constexpr std::array<std::string_view, 2> ColorAliases = {"_Color", "_TintColor"};
constexpr std::array<std::string_view, 3> TextureNames = {"_MainTex", "_BaseMap", "_BaseColorMap"};

bool IsTextureName(std::string_view p) {
    for (auto n : TextureNames) {
        if (n == p) return true;
    }
    return false;
}

bool IsFiniteColor(const Color& c) {
    return IsFinite(c.ToVec4());
}

}  // namespace

Material::Material(ShaderKind kind, const Color& color, std::string n)
    : name(std::move(n)), kind_(kind), id_(nextMaterialId++) {
    SetMainColor(color);
}

// The match is exact and case-sensitive; an unknown name gives nullopt and leaves the fallback to
// the caller.
std::optional<ShaderKind> Material::FindShader(std::string_view n) {
    struct Entry {
        std::string_view name;
        ShaderKind kind;
    };
    static constexpr Entry table[] = {
        {"Standard", ShaderKind::Lit},
        {"Lit", ShaderKind::Lit},
        {"Universal Render Pipeline/Lit", ShaderKind::Lit},
        {"Unlit", ShaderKind::Unlit},
        {"Unlit/Color", ShaderKind::Unlit},
        {"Unlit/Texture", ShaderKind::Unlit},
        {"Universal Render Pipeline/Unlit", ShaderKind::Unlit},
        {"Sprites/Default", ShaderKind::Transparent},
        {"Transparent", ShaderKind::Transparent},
        {"Unlit/Transparent", ShaderKind::Transparent},
        {"Particles/Standard Unlit", ShaderKind::Transparent},
        {"Additive", ShaderKind::Additive},
        {"Particles/Additive", ShaderKind::Additive},
    };
    for (const Entry& e : table) {
        if (e.name == n) return e.kind;
    }
    return std::nullopt;
}

const char* Material::ShaderName(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
            return "Lit";
        case ShaderKind::Unlit:
            return "Unlit";
        case ShaderKind::Transparent:
            return "Transparent";
        case ShaderKind::Additive:
            return "Additive";
    }
    // Reached only by a value outside the enum.
    return "Lit";
}

// Stored colours, numbers and texture stay, so a switch away from Lit and back finds its values
// again.
void Material::SetKind(ShaderKind kind) {
    kind_ = kind;
}

// "_TintColor" becomes "_BaseColor", for example. An unknown name is returned as the same view, so
// the result must not outlive the caller's string; the setters copy it when they insert a key.
std::string_view Material::Canonical(std::string_view p) {
    for (auto a : ColorAliases) {
        if (a == p) return "_BaseColor";
    }
    if (p == "_Glossiness") return "_Smoothness";
    if (IsTextureName(p)) return "_MainTex";
    return p;
}

// Built-in names count as present even if they were never set, the last three only on Lit. Other
// names count once a value has been stored.
bool Material::HasProperty(std::string_view property) const {
    std::string_view p = Canonical(property);
    if (p == "_BaseColor" || p == "_MainTex") return true;
    if (kind_ == ShaderKind::Lit && (p == "_Smoothness" || p == "_Metallic" || p == "_EmissionColor"))
        return true;
    return colors_.find(p) != colors_.end() || floats_.find(p) != floats_.end();
}

// White is the neutral default for a tint: multiplying by it changes nothing.
Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(Canonical(property));
    return it == colors_.end() ? Color::White : it->second;
}

void Material::SetColor(std::string_view property, const Color& c) {
    if (!IsFiniteColor(c)) {
        Log::Warning("Material", Str("Refused a non-finite colour for {} on '{}'.", property, name));
        return;
    }
    std::string_view p = Canonical(property);
    surfaceStale_ = true;
    // Looking up by view builds no std::string; only the first set of a property does.
    auto it = colors_.find(p);
    if (it == colors_.end()) {
        colors_.emplace(std::string(p), c);
    } else {
        it->second = c;
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(Canonical(property));
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float v) {
    if (!IsFinite(v)) {
        Log::Warning("Material", Str("Refused a non-finite value for {} on '{}'.", property, name));
        return;
    }
    std::string_view p = Canonical(property);
    surfaceStale_ = true;
    auto it = floats_.find(p);
    if (it == floats_.end()) {
        floats_.emplace(std::string(p), v);
    } else {
        it->second = v;
    }
}

// Does its own lookup because an unset emission must add no light, whereas GetColor would return
// white.
Color Material::Emission() const {
    auto it = colors_.find(std::string_view("_EmissionColor"));
    return it == colors_.end() ? Color::Black : it->second;
}

// Const, yet it writes the cache, so simultaneous first reads from several threads would race.
const Material::SurfaceValues& Material::Surface() const {
    if (surfaceStale_) {
        surface_.color = MainColor();
        surface_.emission = Emission();
        surface_.smoothness = Smoothness();
        surface_.metallic = Metallic();
        surfaceStale_ = false;
    }
    return surface_;
}

void Material::SetMainTexture(std::shared_ptr<const Texture2D> texture) {
    mainTexture_ = std::move(texture);
}

// For any other name the texture is not stored and the main texture stays as it was.
bool Material::SetTexture(std::string_view property, std::shared_ptr<const Texture2D> texture) {
    if (!IsTextureName(property)) return false;
    SetMainTexture(std::move(texture));
    return true;
}

// The copy gets its own id but shares the texture. The maps are assigned without the setters, so
// nothing here marks the surface stale: calling Surface() on the copy before they are filled would
// cache the placeholder white.
std::shared_ptr<Material> Material::Clone() const {
    auto m = Create(kind_, Color::White, name);
    m->doubleSided = doubleSided;
    m->colors_ = colors_;
    m->floats_ = floats_;
    m->mainTexture_ = mainTexture_;
    m->textureScale = textureScale;
    m->textureOffset = textureOffset;
    return m;
}

}  // namespace engine
