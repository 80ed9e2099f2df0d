#pragma once
// How a surface is shaded: a shader kind and named properties. The main colour answers to both
// "_BaseColor" and "_Color" (and "_TintColor"), smoothness to "_Smoothness" and "_Glossiness",
// the main texture to "_MainTex" and "_BaseMap". A material "has" the properties its shader
// kind reads (see HasProperty) plus any property that was set on it, so content code can ask
// before it writes ("set the burnt colour where the material has one").
//
// Shader kinds: Lit (sun, shadows, ambient and fog; opaque), Unlit (colour x vertex colour x
// texture, opaque), Transparent (unlit, alpha blended, drawn after opaque surfaces back to
// front, no depth writes) and Additive (unlit, added to what is behind: flashes, flames).
// Materials are shared: renderers hold a std::shared_ptr, and a renderer that needs its own
// copy asks for one (MeshRenderer::GetMaterial). Non-finite values are refused with a warning.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Core/Math.h"
#include "engine/Rendering/Texture2D.h"

namespace engine {

enum class ShaderKind { Lit, Unlit, Transparent, Additive };

class Material {
public:
    explicit Material(ShaderKind kind = ShaderKind::Lit, const Color& color = Color::White,
                      std::string name = "Material");
    static std::shared_ptr<Material> Create(ShaderKind kind = ShaderKind::Lit,
                                            const Color& color = Color::White,
                                            std::string name = "Material") {
        return std::make_shared<Material>(kind, color, std::move(name));
    }
    // The shader kind behind a shader name content may ask for: "Standard", "Lit",
    // "Universal Render Pipeline/Lit" -> Lit; "Unlit", "Unlit/Color", "Unlit/Texture" -> Unlit;
    // "Sprites/Default", "Transparent", "Unlit/Transparent", "Particles/Standard Unlit" ->
    // Transparent; "Additive", "Particles/Additive" -> Additive. Unknown names: nullopt.
    static std::optional<ShaderKind> FindShader(std::string_view name);
    static const char* ShaderName(ShaderKind kind);

    std::string name;
    // Faces seen from behind are drawn too (leaves, decals seen at grazing angles).
    bool doubleSided = false;

    ShaderKind Kind() const { return kind_; }
    void SetKind(ShaderKind kind);

    bool HasProperty(std::string_view property) const;
    // Unknown colour names read as white, unknown floats as 0.
    Color GetColor(std::string_view property = "_BaseColor") const;
    void SetColor(std::string_view property, const Color& c);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float v);

    Color MainColor() const { return GetColor("_BaseColor"); }
    void SetMainColor(const Color& c) { SetColor("_BaseColor", c); }
    // 0..1 when read by the renderer.
    float Smoothness() const { return GetFloat("_Smoothness"); }
    float Metallic() const { return GetFloat("_Metallic"); }
    Color Emission() const;

    // The values the renderer reads for every instance it draws, looked up by name once after
    // each change instead of four times per instance per frame.
    struct SurfaceValues {
        Color color;
        Color emission;
        float smoothness = 0.0f;
        float metallic = 0.0f;
    };
    const SurfaceValues& Surface() const;

    // The main texture (null: plain colour); also reachable as "_MainTex" / "_BaseMap".
    const std::shared_ptr<const Texture2D>& MainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<const Texture2D> texture);
    // Named form; only the main-texture names are known, others are refused (false).
    bool SetTexture(std::string_view property, std::shared_ptr<const Texture2D> texture);
    // Texture tiling and offset: uv' = uv * scale + offset.
    Vec2 textureScale{1.0f, 1.0f};
    Vec2 textureOffset{0.0f, 0.0f};

    std::shared_ptr<Material> Clone() const;

    std::uint64_t Id() const { return id_; }

private:
    // Canonical name for an alias ("_Color" -> "_BaseColor").
    static std::string_view Canonical(std::string_view property);

    ShaderKind kind_;
    std::uint64_t id_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::shared_ptr<const Texture2D> mainTexture_;
    mutable SurfaceValues surface_;
    mutable bool surfaceStale_ = true;
};

}  // namespace engine
