#pragma once
// Internal to the rendering module: the renderer's GLSL programs. Sources are written once in
// the subset shared by GLSL 3.30 core and GLSL ES 3.00 (explicit attribute and output
// locations, no bit tricks, precision given where ES needs it); only the first lines differ.
// Attribute locations: 0 position, 1 normal, 2 uv, 3 colour, 4-7 instance model matrix,
// 8 instance colour, 9 instance emission, 10 instance surface, 11 instance uv transform.
#include <string>

namespace engine::detail {

enum class ProgramId { MeshLit, MeshUnlit, ShadowDepth, Sky, Dynamic, Overlay, Count };

struct ShaderSource {
    const char* name;
    const char* defines;  // lines inserted after the version header
    const char* vertex;
    const char* fragment;
};

const ShaderSource& GetShaderSource(ProgramId id);
// "#version 330 core" or "#version 300 es" with the precision statements ES needs.
std::string ShaderHeader(bool gles);

// Compiles and links with the context that is current; 0 and the compiler's log in `error`
// on failure. Attribute locations come from the sources.
unsigned CompileProgram(const ShaderSource& source, bool gles, std::string* error);

}  // namespace engine::detail
