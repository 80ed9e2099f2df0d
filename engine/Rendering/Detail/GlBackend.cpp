/*
 * Carries out a FramePlan with OpenGL. CreateGlBackend builds the programs, streaming buffers,
 * shadow map and frame target; after that, Execute uploads the frame's shared arrays, draws the
 * views in plan order, then the overlays, and leaves the finished picture in resolveFbo_. Present
 * and ReadPixels both take that picture, so they belong after an Execute. Meshes and textures
 * reach the GPU on first use, through caches keyed by id and refreshed when their version changes.
 * The draw methods share GL state such as the bound program, vertex array, active texture unit and
 * depth mask, so their order matters.
 */
#include "engine/Rendering/Detail/GlBackend.h"

#include "engine/Rendering/Detail/GlApi.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Core/Log.h"
#include "engine/Rendering/Detail/GlShaders.h"

namespace engine::detail {
namespace {

// Attribute slots shared by the vertex arrays and the shader programs, which have to agree on
// these numbers. An InstanceData is eight Vec4-sized pieces, so the instance values fill slots 4
// to 11: the model matrix takes 4 to 7, then colour 8, emission 9, surface 10 and uvTransform 11.
constexpr GLuint AttrPosition = 0, AttrNormal = 1, AttrUv = 2, AttrColor = 3, AttrInstance = 4;
constexpr int InstanceAttrCount = 8;
// Texture units. Init writes these numbers into the samplers of each program, so a texture bound
// to another unit would not be seen.
constexpr GLuint UnitMain = 0, UnitShadow = 1;

// Interleaved vertex as it lies in a mesh's vertex buffer: 12 + 12 + 8 + 4 = 36 bytes. The
// attribute pointers in MeshFor use sizeof and offsetof of this struct, so a change here has to
// keep the types and component counts given there in step.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(MeshVertex) == 36);

// Uniform locations of one program. The same set of names is looked up in all programs; a name
// that a program lacks gives -1, and GL silently ignores writes to location -1. That lets
// SetSceneUniforms set everything without asking which program it has.
struct Uniforms {
    GLint viewProj = -1, lightViewProj = -1, normalBias = -1, mainTex = -1, shadowMap = -1, shadowParams = -1;
    GLint sunDir = -1, sunColor = -1, ambientSky = -1, ambientGround = -1, cameraPos = -1, fogColor = -1;
    GLint fogParams = -1, additive = -1, invViewProj = -1, skyTop = -1, skyHorizon = -1, skyGround = -1;
    GLint screenSize = -1;

    void Load(GLuint p) {
        auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
        viewProj = u("uViewProj");
        lightViewProj = u("uLightViewProj");
        normalBias = u("uNormalBias");
        mainTex = u("uMainTex");
        shadowMap = u("uShadowMap");
        shadowParams = u("uShadowParams");
        sunDir = u("uSunDir");
        sunColor = u("uSunColor");
        ambientSky = u("uAmbientSky");
        ambientGround = u("uAmbientGround");
        cameraPos = u("uCameraPos");
        fogColor = u("uFogColor");
        fogParams = u("uFogParams");
        additive = u("uAdditive");
        invViewProj = u("uInvViewProj");
        skyTop = u("uSkyTop");
        skyHorizon = u("uSkyHorizon");
        skyGround = u("uSkyGround");
        screenSize = u("uScreenSize");
    }
};

// GPU copy of one mesh. The weak pointer does not keep the mesh alive; it tells SweepCaches when
// the buffers can go. A vao of 0 means that nothing has been created yet.
struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// GPU copy of one texture, with the same lifetime rule as GpuMesh. Width and height are those of
// the storage last allocated, which decides whether new pixels can be written in place.
struct GpuTexture {
    std::weak_ptr<const Texture2D> source;
    std::uint64_t version = 0;
    GLuint tex = 0;
    int width = 0, height = 0;
};

void Uniform3(GLint loc, const Vec3& v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

// Holds a reference to the window, which must outlive the backend: even the destructor needs it to
// make the context current.
class GlBackend final : public RenderBackend {
public:
    // Needs a current context, because it asks the driver for its limits. Requests are cut down to
    // what the driver offers: 8 samples on a driver with a maximum of 4 become 4.
    GlBackend(Window& window, const GlBackendOptions& o) : window_(window), gles_(window.IsGles()) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples_ = std::clamp(o.msaaSamples, 0, std::max(maxSamples, 0));
        checkEachFrame_ = o.checkErrorsEachFrame;
        // A single sample smooths nothing, so 1 counts as off. From here on samples_ is either 0
        // or at least 2, and samples_ > 0 means that a separate resolve target exists.
        if (samples_ < 2) samples_ = 0;
        GLint maxTex = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        // The inner max keeps the upper bound from falling below 256, since std::clamp needs low
        // <= high. With a driver limit of 16384, a request for 10000 gives 8192 and a request for
        // 100 gives 256.
        shadowSize_ = std::clamp(o.shadowMapSize, 256, std::min(8192, std::max(maxTex, 256)));
    }

    // Also runs after an Init that stopped halfway. Names not yet created are still 0, and GL
    // ignores 0 in its delete calls.
    ~GlBackend() override {
        window_.MakeCurrent();
        for (auto& [id, m] : meshes_) DeleteMesh(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
        for (GLuint p : programs_) glDeleteProgram(p);
        GLuint buffers[] = {instanceVbo_, dynVbo_, dynIbo_, overlayVbo_, overlayIbo_};
        glDeleteBuffers(5, buffers);
        GLuint vaos[] = {dynVao_, overlayVao_, emptyVao_};
        glDeleteVertexArrays(3, vaos);
        DeleteTarget();
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
    }

    // Creates everything that does not depend on a plan. Returns false at the first failure, with
    // the reason in error if the caller passed one; what was made up to then is left to the
    // destructor.
    bool Init(std::string* error) {
        for (int i = 0; i < static_cast<int>(ProgramId::Count); ++i) {
            std::string why;
            const ShaderSource& src = GetShaderSource(static_cast<ProgramId>(i));
            programs_[i] = CompileProgram(src, gles_, &why);
            if (!programs_[i]) {
                if (error) *error = Str("shader {} does not build: {}", src.name, why);
                return false;
            }
            uniforms_[i].Load(programs_[i]);
            // glUniform calls act on the program in use, so it has to be bound first. Sampler
            // units are stored in the program, which is why setting them once here is enough.
            glUseProgram(programs_[i]);
            glUniform1i(uniforms_[i].mainTex, UnitMain);
            glUniform1i(uniforms_[i].shadowMap, UnitShadow);
        }
        glGenBuffers(1, &instanceVbo_);
        glGenBuffers(1, &dynVbo_);
        glGenBuffers(1, &dynIbo_);
        glGenBuffers(1, &overlayVbo_);
        glGenBuffers(1, &overlayIbo_);
        // The sky triangle reads no vertex buffer, but the core profile still wants a vertex array
        // bound for a draw.
        glGenVertexArrays(1, &emptyVao_);

        glGenVertexArrays(1, &dynVao_);
        // A vertex array records the element buffer bound while it is active, and each
        // glVertexAttribPointer call records the current GL_ARRAY_BUFFER. Both buffers must
        // therefore be bound before the pointers are set. Later uploads keep the same buffer
        // names, so this set-up stays valid for the backend's whole life.
        glBindVertexArray(dynVao_);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
        glEnableVertexAttribArray(AttrPosition);
        glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                              reinterpret_cast<void*>(offsetof(DynVertex, position)));
        glEnableVertexAttribArray(AttrUv);
        glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                              reinterpret_cast<void*>(offsetof(DynVertex, uv)));
        glEnableVertexAttribArray(AttrColor);
        // Normalised bytes: 255 arrives in the shader as 1.0. Overlay vertices below carry float
        // colours instead and need no scaling.
        glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex),
                              reinterpret_cast<void*>(offsetof(DynVertex, color)));

        glGenVertexArrays(1, &overlayVao_);
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
        glEnableVertexAttribArray(AttrPosition);
        glVertexAttribPointer(AttrPosition, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(AttrUv);
        glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(AttrColor);
        glVertexAttribPointer(AttrColor, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        // Unbinds the overlay array so that a later element-buffer bind cannot replace the one it
        // has recorded.
        glBindVertexArray(0);

        // Shadow map: depth texture with hardware comparison (filtered 2x2 per tap).
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // In comparison mode a look-up returns the result of the test instead of the depth. With
        // GL_LEQUAL it gives 1 where the reference depth is no farther than the stored one,
        // meaning lit, and linear filtering blends neighbouring results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // The framebuffer has no colour attachment, so colour output and reading are switched off.
        // glDrawBuffers is used because GLES has no glDrawBuffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            if (error) *error = "the shadow-map framebuffer is incomplete";
            return false;
        }
        // Makes the target at the window's present size, so that an unsupported format or sample
        // count fails here instead of in the first frame. Execute makes it again if a plan has
        // another size.
        PixelSize s = window_.DrawableSize();
        if (!EnsureTarget(s.width, s.height)) {
            if (error) *error = "the frame's framebuffer is incomplete";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return CheckErrors("initialisation", error);
    }

    const char* Name() const override { return gles_ ? "gles3" : "gl33"; }
    bool IsGpu() const override { return true; }

    // Draws one frame into the offscreen target and does not touch the window. If no target can be
    // made the frame is dropped; width_ and height_ are then 0, which makes ReadPixels return
    // false and Present do nothing.
    void Execute(const FramePlan& plan) override {
        window_.MakeCurrent();
        if (!EnsureTarget(plan.width, plan.height)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, width_, height_);
        // glClear obeys the scissor box and the write masks, so these are reset first to make the
        // clear reach the whole target. This also gives black to areas that no view covers.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFrontFace(GL_CW);  // clockwise corners face the viewer (y up, z forward, x right)

        // These three buffers hold the data of all views. They are filled before the first draw,
        // and batches and dynamic draws find their share through firstInstance and firstIndex.
        Upload(GL_ARRAY_BUFFER, instanceVbo_, plan.instances.data(),
               plan.instances.size() * sizeof(InstanceData));
        Upload(GL_ARRAY_BUFFER, dynVbo_, plan.dynVertices.data(),
               plan.dynVertices.size() * sizeof(DynVertex));
        Upload(GL_ELEMENT_ARRAY_BUFFER, dynIbo_, plan.dynIndices.data(),
               plan.dynIndices.size() * sizeof(std::uint32_t));

        for (const ViewPlan& view : plan.views) DrawView(plan, view);
        DrawOverlays(plan);

        // Averages the samples into the single-sample target. Multisampled blits need equal source
        // and destination sizes, and they obey the scissor test, which DrawView and DrawOverlays
        // leave switched off. Without multisampling resolveFbo_ is sceneFbo_ and there is nothing
        // to copy.
        if (samples_ > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The next frame uploads dynIbo_ through GL_ELEMENT_ARRAY_BUFFER. With a mesh's vertex
        // array still bound, that would replace the index buffer recorded in it.
        glBindVertexArray(0);
        // Runs on frames 120, 240 and so on, after the draws, when no reference into the caches is
        // held any more.
        if (++frame_ % 120 == 0) SweepCaches();
        if (checkEachFrame_) CheckErrors("frame", nullptr);
    }

    // Copies the last finished frame into out as tightly packed RGBA, top row first. Returns false
    // and leaves out alone if there is no frame target. Reading makes the CPU wait until the GPU
    // has finished the frame.
    bool ReadPixels(Image& out) override {
        if (width_ <= 0 || height_ <= 0) return false;
        window_.MakeCurrent();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> raw(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        out.width = width_;
        out.height = height_;
        out.rgba.resize(raw.size());
        size_t row = static_cast<size_t>(width_) * 4;
        // GL delivers the bottom row first, so rows are copied in reverse: with a height of 100,
        // output row 0 comes from raw row 99.
        for (int y = 0; y < height_; ++y) {
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * row,
                        raw.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
        }
        return true;
    }

    // Does nothing for an offscreen window or without a frame target. The window may have changed
    // size since the frame was drawn, so the picture is stretched to the present drawable size
    // with linear filtering.
    void Present() override {
        if (window_.IsOffscreen() || width_ <= 0) return;
        window_.MakeCurrent();
        PixelSize s = window_.DrawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        window_.Swap();
    }

private:
    GLuint Program(ProgramId id) const { return programs_[static_cast<int>(id)]; }
    const Uniforms& U(ProgramId id) const { return uniforms_[static_cast<int>(id)]; }

    // Replaces the whole content of a streaming buffer and leaves it bound to target. For
    // GL_ELEMENT_ARRAY_BUFFER this also changes the vertex array bound at the time, so callers
    // bind the right one, or none, beforehand.
    static void Upload(GLenum target, GLuint buffer, const void* data, size_t bytes) {
        glBindBuffer(target, buffer);
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(target, static_cast<GLsizeiptr>(std::max<size_t>(bytes, 16)), nullptr, GL_STREAM_DRAW);
        // An empty array still gets 16 bytes of storage, so the buffer is never zero-sized, and
        // its data pointer, which may be null, is not read.
        if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    // Empties GL's error queue, since several errors can be waiting. Returns true if there were
    // none. If there were more, error keeps the last one. At most ten warnings are logged over the
    // backend's life, so an error repeated in each frame does not flood the log.
    bool CheckErrors(const char* where, std::string* error) {
        bool ok = true;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            ok = false;
            if (error) *error = Str("GL error {} during {}", static_cast<unsigned>(e), where);
            if (errorsLogged_ < 10) {
                ++errorsLogged_;
                Log::Warning("Renderer", Str("GL error {} during {}.", static_cast<unsigned>(e), where));
            }
        }
        return ok;
    }

    // ---- Frame target ----

    void DeleteTarget() {
        // Without multisampling both names refer to one framebuffer, so the second entry becomes
        // 0, which GL ignores, and the object is deleted once.
        GLuint fbos[] = {sceneFbo_, resolveFbo_ == sceneFbo_ ? 0u : resolveFbo_};
        glDeleteFramebuffers(2, fbos);
        GLuint rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
        glDeleteRenderbuffers(3, rbs);
        sceneFbo_ = resolveFbo_ = sceneColor_ = sceneDepth_ = resolveColor_ = 0;
        width_ = height_ = 0;
    }

    // Makes sure that the frame target has the given size, clamped to 1..16384 per side, so a
    // minimised window of 0x0 still gets a 1x1 target. An unchanged size costs nothing; otherwise
    // all attachments are rebuilt and the old picture is lost. Leaves framebuffer 0 bound after a
    // rebuild.
    bool EnsureTarget(int w, int h) {
        w = std::clamp(w, 1, 16384);
        h = std::clamp(h, 1, 16384);
        if (w == width_ && h == height_ && sceneFbo_) return true;
        DeleteTarget();
        auto makeRb = [&](GLenum format, int samples) {
            GLuint rb = 0;
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            if (samples > 0) {
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
            } else {
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            }
            return rb;
        };
        // Colour and depth must have the same sample count, or the framebuffer is incomplete.
        sceneColor_ = makeRb(GL_RGBA8, samples_);
        sceneDepth_ = makeRb(GL_DEPTH24_STENCIL8, samples_);
        glGenFramebuffers(1, &sceneFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (samples_ > 0) {
            resolveColor_ = makeRb(GL_RGBA8, 0);
            glGenFramebuffers(1, &resolveFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        } else {
            resolveFbo_ = sceneFbo_;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Log::Warning("Renderer", Str("Cannot make a {}x{} framebuffer.", w, h));
            DeleteTarget();
            return false;
        }
        // Set only after success: a width_ of 0 tells the other methods that there is no target,
        // and makes the next call try again.
        width_ = w;
        height_ = h;
        return true;
    }

    // ---- Resources ----

    static void DeleteMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Returns the GPU copy of a mesh, uploading it on first use or when its version has changed.
    // The reference stays valid while other meshes are added, because unordered_map does not move
    // its elements, but not after SweepCaches has erased the entry. The vertex array is not bound
    // on the early return, so DrawMeshBatch binds it itself.
    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh) {
        GpuMesh& g = meshes_[mesh->Id()];
        if (g.vao && g.version == mesh->Version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        g.source = mesh;
        g.version = mesh->Version();
        const auto& pos = mesh->Vertices();
        const auto& nrm = mesh->Normals();
        const auto& uvs = mesh->UVs();
        const auto& col = mesh->Colors();
        std::vector<MeshVertex> verts(pos.size());
        for (size_t i = 0; i < pos.size(); ++i) {
            MeshVertex& v = verts[i];
            // Normals, UVs and colours may be missing or shorter than the positions. The gaps are
            // filled with an up normal, UV (0, 0) and white, so the vertex layout is the same for
            // all meshes.
            Vec3 n = i < nrm.size() ? nrm[i] : Vec3Up();
            Vec2 t = i < uvs.size() ? uvs[i] : Vec2(0.0f);
            std::uint32_t c = PackColor(i < col.size() ? col[i] : Color::White);
            std::memcpy(v.position, &pos[i], sizeof(v.position));
            std::memcpy(v.normal, &n, sizeof(v.normal));
            std::memcpy(v.uv, &t, sizeof(v.uv));
            std::memcpy(v.color, &c, sizeof(v.color));
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)),
                     verts.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->Triangles().size() * sizeof(std::uint32_t)),
                     mesh->Triangles().data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(mesh->Triangles().size());
        glEnableVertexAttribArray(AttrPosition);
        glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(AttrNormal);
        glVertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(AttrUv);
        glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(AttrColor);
        glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        // Sets up the eight instance slots, each 16 bytes after the last: slot 4 at byte 0, slot 8
        // (colour) at 64, slot 11 at 112. The divisor of 1 advances them once per instance instead
        // of once per vertex. The offsets are provisional, as DrawMeshBatch sets them for each
        // batch.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (int i = 0; i < InstanceAttrCount; ++i) {
            GLuint a = AttrInstance + static_cast<GLuint>(i);
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(static_cast<size_t>(i) * 16));
            glVertexAttribDivisor(a, 1);
        }
        return g;
    }

    // Binds the texture to the active unit, uploading it first if it is new or its version has
    // changed, so callers select UnitMain beforehand. Null stands for the white texture, which
    // lets untextured draws use the same shaders.
    GLuint TextureFor(const std::shared_ptr<const Texture2D>& texture) {
        const std::shared_ptr<const Texture2D>& t = texture ? texture : Texture2D::White();
        GpuTexture& g = textures_[t->Id()];
        bool fresh = g.tex == 0;
        if (fresh) glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        if (!fresh && g.version == t->Version()) return g.tex;
        bool repeat = t->wrap == TextureWrap::Repeat;
        bool bilinear = t->filter == TextureFilter::Bilinear;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage is allocated again only for a new size; otherwise the pixels are overwritten in
        // place.
        if (fresh || g.width != t->Width() || g.height != t->Height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->Pixels32().data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->Width(), t->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            t->Pixels32().data());
        }
        // Tiling textures are seen far away and at angles: give them mipmaps.
        bool mips = repeat && bilinear;
        // Smaller levels are made from level 0, so they have to be rebuilt after each upload or
        // distant surfaces would show the old pixels.
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mips       ? GL_LINEAR_MIPMAP_LINEAR
                        : bilinear ? GL_LINEAR
                                   : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        g.source = t;
        g.version = t->Version();
        g.width = t->Width();
        g.height = t->Height();
        return g.tex;
    }

    // Frees the GPU copies of meshes and textures that no longer exist on the CPU side. Needs the
    // context to be current. erase returns the next element, so the loops step forward only when
    // nothing was removed.
    void SweepCaches() {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.source.expired()) {
                DeleteMesh(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.tex);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- Drawing ----

    void SetBlend(BlendMode b) {
        if (b == BlendMode::Opaque) {
            glDisable(GL_BLEND);
            return;
        }
        glEnable(GL_BLEND);
        // Additive adds colour x alpha to what is there and keeps the target's alpha: 0.8 at alpha
        // 0.5 over 0.3 gives 0.7. Alpha blending mixes the colours and accumulates coverage, so a
        // target alpha of 1 stays 1: 0.5 + 1 x (1 - 0.5).
        if (b == BlendMode::Additive) {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }

    // Draws all instances of a batch with one call. Program, blending, culling and texture are the
    // caller's business, which is why both the shadow pass and DrawBatches can use it.
    void DrawMeshBatch(const MeshBatch& b) {
        GpuMesh& g = MeshFor(b.mesh);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // GL 3.3 and GLES 3.0 have no draw call with a first instance, so the instance attributes
        // are pointed at the batch's start instead. For firstInstance 3 the base is 3 x 128 = 384,
        // and the colour in slot 8 is read from 384 + 64 = 448.
        size_t base = static_cast<size_t>(b.firstInstance) * sizeof(InstanceData);
        for (int i = 0; i < InstanceAttrCount; ++i) {
            glVertexAttribPointer(AttrInstance + static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE,
                                  sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + static_cast<size_t>(i) * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
    }

    // Binds the program and sets its per-view values. They stay in the program until overwritten,
    // so this has to run again for each view, not just once per frame.
    void SetSceneUniforms(ProgramId id, const FramePlan& plan, const ViewPlan& v) {
        const Uniforms& u = U(id);
        const LightingPlan& L = plan.lighting;
        glUseProgram(Program(id));
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(v.shadow.lightViewProj));
        glUniform1f(u.normalBias, v.shadow.normalBias);
        // Packed as on/off, strength, the size of one shadow-map texel and the depth bias. For a
        // 2048 map the texel size is 1 / 2048, about 0.00049.
        glUniform4f(u.shadowParams, v.shadow.enabled ? 1.0f : 0.0f, v.shadow.strength,
                    1.0f / static_cast<float>(shadowSize_), v.shadow.depthBias);
        Uniform3(u.sunDir, L.sunDirection);
        // Without a sun the colour is black, so sunlight adds nothing and the shader needs no
        // separate flag.
        Uniform3(u.sunColor, L.hasSun ? L.sunColor : Vec3(0.0f));
        Uniform3(u.ambientSky, L.ambientSky);
        Uniform3(u.ambientGround, L.ambientGround);
        Uniform3(u.cameraPos, v.cameraPosition);
        Uniform3(u.fogColor, L.fogColor);
        glUniform4f(u.fogParams, static_cast<float>(L.fogMode), L.fogStart, L.fogEnd, L.fogDensity);
        glUniform1f(u.additive, 0.0f);
    }

    // Draws the batches in the given order, which transparent ones depend on. Depth state and
    // polygon offset are left as the caller set them.
    void DrawBatches(const FramePlan& plan, const ViewPlan& v, const std::vector<MeshBatch>& batches) {
        // Count serves as "no program yet", so the first batch sets one up. After that the scene
        // uniforms are sent only on a change: lit, lit, unlit, lit sends them three times.
        ProgramId current = ProgramId::Count;
        for (const MeshBatch& b : batches) {
            ProgramId id = b.lit ? ProgramId::MeshLit : ProgramId::MeshUnlit;
            if (id != current) {
                SetSceneUniforms(id, plan, v);
                current = id;
            }
            glUniform1f(U(id).additive, b.blend == BlendMode::Additive ? 1.0f : 0.0f);
            SetBlend(b.blend);
            if (b.doubleSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            glActiveTexture(GL_TEXTURE0 + UnitMain);
            TextureFor(b.texture);
            DrawMeshBatch(b);
        }
    }

    // Fills the shadow map with the depth of this view's casters as seen from the light. There is
    // one map for all views, so it has to be drawn just before the view that uses it. Afterwards
    // the scene framebuffer is bound again, but the viewport is still that of the map; DrawView
    // sets its own.
    void DrawShadowMap(const ViewPlan& v) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Slope-scaled offset keeps steep faces from shadowing themselves.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Positive values push the stored depth away from the light; decals use negative ones to
        // come closer to the camera.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(Program(ProgramId::ShadowDepth));
        glUniformMatrix4fv(U(ProgramId::ShadowDepth).lightViewProj, 1, GL_FALSE,
                           glm::value_ptr(v.shadow.lightViewProj));
        for (const MeshBatch& b : v.shadow.casters) {
            if (b.doubleSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            DrawMeshBatch(b);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    }

    // Draws one camera's view into its rectangle: shadow map, background, opaque meshes, decals,
    // transparent meshes, then effects and debug lines. Opaque meshes come first because they fill
    // the depth buffer that the later steps are tested against.
    void DrawView(const FramePlan& plan, const ViewPlan& v) {
        if (v.shadow.enabled) DrawShadowMap(v);
        // Bound even when this view has no shadows, because the sampler still refers to this unit;
        // the first shadow parameter tells the shader whether to use it. UnitMain is made active
        // again, since TextureFor binds to whichever unit is active.
        glActiveTexture(GL_TEXTURE0 + UnitShadow);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glActiveTexture(GL_TEXTURE0 + UnitMain);

        glViewport(v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight);
        // The viewport does not limit glClear, but the scissor box does. Without it, clearing a
        // small inset view would wipe the views drawn before it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight);
        glDepthMask(GL_TRUE);
        if (v.clear == CameraClear::SolidColor) {
            glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (v.clear != CameraClear::Nothing) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (v.clear == CameraClear::Sky) {
            const LightingPlan& L = plan.lighting;
            const Uniforms& u = U(ProgramId::Sky);
            glUseProgram(Program(ProgramId::Sky));
            // Takes clip-space positions back to world space, from which a view direction can be
            // found for each pixel.
            Mat4 inv = glm::inverse(v.viewProjection);
            glUniformMatrix4fv(u.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
            Uniform3(u.skyTop, L.skyTop);
            Uniform3(u.skyHorizon, L.skyHorizon);
            Uniform3(u.skyGround, L.skyGround);
            Uniform3(u.sunDir, L.sunDirection);
            Uniform3(u.sunColor, L.hasSun ? L.sunColor : Vec3(0.0f));
            // The sky neither tests nor writes depth: it fills the rectangle, and everything drawn
            // later lands in front of it.
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        DrawBatches(plan, v, v.opaque);

        // From here on surfaces are tested against the opaque depth but do not write their own, so
        // overlapping decals, transparent meshes and effects do not cut holes in each other.
        glDepthMask(GL_FALSE);
        if (!v.decals.empty()) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls decals slightly towards the camera, so that they win the depth test against
            // the surface they lie on instead of flickering with it.
            glPolygonOffset(-1.0f, -4.0f);
            DrawBatches(plan, v, v.decals);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        DrawBatches(plan, v, v.transparent);

        if (!v.effects.empty() || v.debugLines.indexCount > 0) {
            const Uniforms& u = U(ProgramId::Dynamic);
            SetSceneUniforms(ProgramId::Dynamic, plan, v);
            // Camera-facing strips and quads have no meaningful back side, so both windings are
            // drawn.
            glDisable(GL_CULL_FACE);
            glBindVertexArray(dynVao_);
            for (const DynamicDraw& d : v.effects) {
                glUniform1f(u.additive, d.blend == BlendMode::Additive ? 1.0f : 0.0f);
                SetBlend(d.blend);
                // Leaves the vertex array alone, so dynVao_ stays bound through the loop. The
                // pointer argument of the draw is a byte offset into dynIbo_: firstIndex 6 means
                // byte 24.
                TextureFor(d.texture);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<size_t>(d.firstIndex) * sizeof(std::uint32_t)));
            }
            if (v.debugLines.indexCount > 0) {
                glUniform1f(u.additive, 0.0f);
                SetBlend(BlendMode::Alpha);
                TextureFor(nullptr);
                glDrawElements(GL_LINES, static_cast<GLsizei>(v.debugLines.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<size_t>(v.debugLines.firstIndex) *
                                                       sizeof(std::uint32_t)));
            }
        }
        // Depth writes are switched on again because a depth clear does nothing while the mask is
        // off.
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }

    // Draws the UI lists over the finished views, in list and command order, without depth, so
    // later commands cover earlier ones. Uses the whole target, whatever viewports the views had.
    void DrawOverlays(const FramePlan& plan) {
        if (plan.overlays.empty()) return;
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        SetBlend(BlendMode::Alpha);
        const Uniforms& u = U(ProgramId::Overlay);
        glUseProgram(Program(ProgramId::Overlay));
        glUniform2f(u.screenSize, static_cast<float>(width_), static_cast<float>(height_));
        glActiveTexture(GL_TEXTURE0 + UnitMain);
        // Has to be bound before the uploads below, because binding overlayIbo_ is recorded in the
        // current vertex array.
        glBindVertexArray(overlayVao_);
        for (const UiDrawList* list : plan.overlays) {
            // All lists share the same two buffers. Refilling them for the next list is fine,
            // because GL carries out the draws already issued with the data they were issued with.
            Upload(GL_ARRAY_BUFFER, overlayVbo_, list->Vertices().data(),
                   list->Vertices().size() * sizeof(UiVertex));
            Upload(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_, list->Indices().data(),
                   list->Indices().size() * sizeof(std::uint32_t));
            for (const UiDrawCommand& c : list->Commands()) {
                if (c.indexCount == 0) continue;
                if (c.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    // The rectangle goes to GL as it is, so it counts pixels from the lower-left
                    // corner of the target. A negative size would be a GL error; clamped to 0 it
                    // simply draws nothing.
                    glScissor(c.clip->x, c.clip->y, std::max(c.clip->width, 0), std::max(c.clip->height, 0));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                TextureFor(c.texture);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<size_t>(c.firstIndex) * sizeof(std::uint32_t)));
            }
        }
        // Switches off a clip left by the last command, which would otherwise also cut the resolve
        // blit in Execute.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
    }

    Window& window_;
    bool gles_;
    int samples_ = 0;
    int shadowSize_ = 2048;
    // Both arrays are indexed by ProgramId, so a program and its uniform locations share one
    // index. A program is 0 until Init has built it.
    GLuint programs_[static_cast<int>(ProgramId::Count)] = {};
    Uniforms uniforms_[static_cast<int>(ProgramId::Count)];
    GLuint instanceVbo_ = 0, dynVbo_ = 0, dynIbo_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
    GLuint dynVao_ = 0, overlayVao_ = 0, emptyVao_ = 0;
    // When multisampling is off resolveFbo_ is the same object as sceneFbo_ and resolveColor_
    // stays 0.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // Size of the present frame target in pixels; 0 while there is none.
    int width_ = 0, height_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::uint64_t frame_ = 0;
    int errorsLogged_ = 0;
    bool checkEachFrame_ = false;
};

}  // namespace

// Makes the context current before construction, because the constructor already queries GL.
// Returns null if Init fails, with the reason in error if given; the half-built backend is
// destroyed on the way out and frees what it had created.
std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, const GlBackendOptions& options,
                                               std::string* error) {
    window.MakeCurrent();
    auto backend = std::make_unique<GlBackend>(window, options);
    if (!backend->Init(error)) return nullptr;
    return backend;
}

}  // namespace engine::detail
