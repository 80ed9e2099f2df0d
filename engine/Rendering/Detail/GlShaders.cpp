/*
 * Holds the GLSL text of the renderer's programs and builds linked GL programs from it. A
 * ProgramId picks a table entry; CompileProgram then assembles both stages, compiles and links
 * them, and returns the program's GL name. A failure in any step returns 0, passes the driver's
 * log back and deletes the GL objects made so far. Compiling needs a current GL context, while
 * looking up sources does not.
 */
#include "engine/Rendering/Detail/GlShaders.h"

#include "engine/Rendering/Detail/GlApi.h"

#include <algorithm>
#include <vector>

namespace engine::detail {
namespace {

// FogFactor returns the share of the surface's own colour that is kept: 1 is no fog, 0 is full
// fog. The mode travels as a float, so it is told apart at half steps. Linear fog with start 10
// and end 50 gives (50 - 30) / 40 = 0.5 at distance 30; the 0.0001 floor avoids a division by zero
// when start and end coincide. The lit mesh shader also takes uCameraPos from here.
const char* FogCode = R"(
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec4 uFogParams;  // mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
float FogFactor(vec3 worldPos) {
    float d = distance(uCameraPos, worldPos);
    if (uFogParams.x < 0.5) return 1.0;
    if (uFogParams.x < 1.5) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.0001), 0.0, 1.0);
    if (uFogParams.x < 2.5) return exp(-uFogParams.w * d);
    float k = uFogParams.w * d;
    return exp(-k * k);
}
)";

// The model matrix arrives as four column vectors, one set per instance. With a scale of (2, 1, 1)
// the squared lengths are (4, 1, 1), so a normal's x is divided by 4 and multiplied by 2, the half
// it needs. The floor on s2 and the fallback to straight up keep NaNs out when a scale or normal
// is zero. The shadow position is pushed along the normal before projection, so a surface is less
// likely to shadow itself.
const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iSurface;
layout(location = 11) in vec4 iUvTransform;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalBias;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vSurface;
out vec4 vShadowPos;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of the model's 3x3 part for a rotation times a scale: divide by the
    // squared column lengths, then apply the matrix.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
    float len = length(n);
    vNormal = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    vWorldPos = world.xyz;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = aColor * iColor;
    vEmission = iEmission.rgb;
    vSurface = iSurface;
    vShadowPos = uLightViewProj * vec4(world.xyz + vNormal * uNormalBias, 1.0);
    gl_Position = uViewProj * world;
}
)";

// In vSurface, x is smoothness, y is metallic and z switches shadow receiving. ShadowTerm averages
// nine depth comparisons and treats points outside the map as lit; at p.x = 0.95, with p.y nearer
// the centre, edge is 0.9 and the shadow is half faded. The lit path flips the normal on back
// faces and skips the shadow lookup where ndl is 0, since direct light is zero there anyway.
// Smoothness 0 to 1 raises the highlight exponent from 2 to 2048, and its square scales the
// highlight's strength.
const char* MeshFragment = R"(
uniform sampler2D uMainTex;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // enabled, strength, texel size, depth bias
uniform vec3 uSunDir;        // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uAdditive;     // additive surfaces fade to black in fog, not to its colour
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vSurface;
in vec4 vShadowPos;
layout(location = 0) out vec4 oColor;

float ShadowTerm() {
    if (uShadowParams.x < 0.5 || vSurface.z < 0.5) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y)) * uShadowParams.z;
            sum += texture(uShadowMap, vec3(p.xy + o, p.z - uShadowParams.w));
        }
    }
    float lit = sum / 9.0;
    // Fade out at the rim of the shadow volume instead of ending in a hard line.
    vec2 edge = abs(p.xy - 0.5) * 2.0;
    float fade = clamp((max(edge.x, edge.y) - 0.8) / 0.2, 0.0, 1.0);
    return mix(mix(1.0, lit, uShadowParams.y), 1.0, fade);
}

void main() {
    vec4 albedo = texture(uMainTex, vUv) * vColor;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = ndl > 0.0 ? ShadowTerm() : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float smoothness = clamp(vSurface.x, 0.0, 1.0);
    float metallic = clamp(vSurface.y, 0.0, 1.0);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(l + v);
    float power = exp2(1.0 + smoothness * 10.0);
    float specularTerm = pow(max(dot(n, h), 0.0), power) * smoothness * smoothness;
    vec3 specColor = mix(vec3(0.5), albedo.rgb, metallic);
    vec3 direct = uSunColor * ndl * shadow;
    vec3 color = albedo.rgb * (1.0 - 0.8 * metallic) * (ambient + direct) + specColor * specularTerm * direct + vEmission;
#else
    vec3 color = albedo.rgb + vEmission;
#endif
    float f = FogFactor(vWorldPos);
    color = mix(uFogColor * (1.0 - uAdditive), color, f);
    oColor = vec4(color, albedo.a);
}
)";

// Position and instance matrix use the same locations as in MeshVertex, so both can read one
// vertex layout. No normal bias is applied here; the mesh shader shifts the receiving point
// instead.
const char* DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The empty body is enough because the rasteriser supplies the depth by itself, and no colour
// output is declared.
const char* DepthFragment = R"(
void main() {}
)";

// The corners (-1, -1), (3, -1) and (-1, 3) come from gl_VertexID, so a draw of three vertices
// needs no attribute data. Depth lands exactly on the far plane: against a buffer cleared to 1, a
// strict less-than test would reject the sky.
const char* SkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    float x = gl_VertexID == 1 ? 3.0 : -1.0;
    float y = gl_VertexID == 2 ? 3.0 : -1.0;
    vNdc = vec2(x, y);
    gl_Position = vec4(x, y, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes; their difference is the view ray, without
// needing the camera position. The ground colour is reached in full at dir.y = -0.3, about 17
// degrees below the horizon. The power of 900 draws the small sun disc and the power of 12 the
// wide glow around it.
const char* SkyFragment = R"(
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c;
    if (dir.y >= 0.0) {
        c = mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.55));
    } else {
        // Slow to leave the horizon colour, so the fogged far ground meets it without a seam.
        c = mix(uSkyHorizon, uSkyGround, smoothstep(0.0, 0.3, -dir.y));
    }
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.12);
    oColor = vec4(c, 1.0);
}
)";

// Positions are already in world space, so there is no model matrix and no instance data.
const char* DynamicVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorldPos = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Relies on FogCode being placed ahead of it for uFogColor and FogFactor. Fog changes only the
// colour, so alpha still comes from texture and vertex colour; with uAdditive at 1 the fog target
// is black, which adds nothing to the picture.
const char* DynamicFragment = R"(
uniform sampler2D uMainTex;
uniform float uAdditive;
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 c = texture(uMainTex, vUv) * vColor;
    c.rgb = mix(uFogColor * (1.0 - uAdditive), c.rgb, FogFactor(vWorldPos));
    oColor = c;
}
)";

// Maps 0..uScreenSize to clip space with y counted upwards: on an 800 by 600 screen, (400, 150)
// becomes (0, -0.5).
const char* OverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* OverlayFragment = R"(
uniform sampler2D uMainTex;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = texture(uMainTex, vUv) * vColor;
}
)";

// The order matters: #version has to come first, the defines must precede the #ifdef that tests
// them, and the fog code must precede the body that calls it.
std::string Assemble(const ShaderSource& s, bool gles, bool fragment) {
    std::string out = ShaderHeader(gles);
    out += s.defines;
    out += "\n";
    // Compares pointers, not text. This works for the table in GetShaderSource, which stores these
    // very pointers; a copy of either body would get no fog code and fail to compile.
    bool wantsFog = fragment && (s.fragment == MeshFragment || s.fragment == DynamicFragment);
    if (wantsFog) out += FogCode;
    out += fragment ? s.fragment : s.vertex;
    return out;
}

// Returns a shader the caller must delete, or 0 after deleting it here. The log is prefixed with
// the stage so the two can be told apart.
unsigned Compile(GLenum type, const std::string& code, std::string* error) {
    GLuint sh = glCreateShader(type);
    const char* src = code.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = GL_FALSE;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so that log.data() is still a terminated string when the
        // driver reports a length of 0.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(sh, len, nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.data();
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

// The rows must stay in the order of ProgramId, because the id is used directly as the index;
// Count is not a valid argument. The table is static, so the returned reference stays valid.
const ShaderSource& GetShaderSource(ProgramId id) {
    static const ShaderSource sources[] = {
        {"MeshLit", "#define LIT 1", MeshVertex, MeshFragment},
        {"MeshUnlit", "", MeshVertex, MeshFragment},
        {"ShadowDepth", "", DepthVertex, DepthFragment},
        {"Sky", "", SkyVertex, SkyFragment},
        {"Dynamic", "", DynamicVertex, DynamicFragment},
        {"Overlay", "", OverlayVertex, OverlayFragment},
    };
    return sources[static_cast<int>(id)];
}

// Must end in a newline, as the defines follow directly. ES gives sampler2D only low precision by
// default and sampler2DShadow none, which is why MeshFragment states the latter itself.
std::string ShaderHeader(bool gles) {
    if (gles) {
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    }
    return "#version 330 core\n";
}

// The caller owns the returned program. `error` is left alone on success.
unsigned CompileProgram(const ShaderSource& s, bool gles, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, Assemble(s, gles, false), error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Assemble(s, gles, true), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Deleting only marks the shaders while they are attached; they go away with the program, so
    // neither path below has to free them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetProgramInfoLog(prog, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

}  // namespace engine::detail
