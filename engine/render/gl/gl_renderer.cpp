#include "engine/render/gl/gl_renderer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <SDL.h>
#endif

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_ahead.hpp"
#include "engine/render/gl/gl_convention.hpp"
#include "engine/render/gl/gl_painter.hpp"
#include "engine/render/gl/gpu_cache.hpp"
#include "engine/render/gl/quad_batch.hpp"
#include "engine/render/gl/render_target.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/ui_drawer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"

namespace eng {
namespace {

bool contextIsCurrent() {
#ifdef __EMSCRIPTEN__
    return emscripten_webgl_get_current_context() != 0;
#else
    return SDL_GL_GetCurrentContext() != nullptr;
#endif
}

// The depth value glClear writes (WebGL2 has only the float form).
void clearDepthTo(float depth) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
}

constexpr int kCollectEveryFrames = 300;
// The 2D layer's opaque boxes close the 3D picture's depth buffer when one covers at
// least this fraction of the screen (1 / n): a button is not worth the order change.
constexpr int kHiddenShareForDepth = 20;

// One sub-mesh of one MeshRenderer.
struct MeshItem {
    const gl::GpuMesh* gpu;
    const Material* material;
    GLuint texture;
    std::uint32_t firstIndex, indexCount;
    std::uint32_t instance;  // into the gathered instances
    float depth;
    int sortingOrder;
};

struct SpriteItem {
    gl::QuadCorners corners;
    Color color;
    GLuint texture;
    // Wholly opaque (every texel, and the colour): drawn without blending, which gives
    // the same pixels and spares a software rasterizer reading the picture under it.
    bool opaque;
};

struct TransparentItem {
    bool sprite;
    std::uint32_t index;  // into meshItems or spriteItems
    float depth;
    int sortingOrder;
    std::uint32_t order;  // gather order, for ties
};

struct Caster {
    Bounds bounds;
    float radius;
    size_t receiverIndex;
};

// A run of opaque items that draw as one instanced call; `depth` is its nearest item's.
struct Run {
    const MeshItem* item;
    std::uint32_t firstInstance, count;
    float depth;
};

std::shared_ptr<Texture> makeBlobTexture() {
    const int n = 64;
    auto t = Texture::create(n, n, Color::clear());
    t->filter = FilterMode::Bilinear;
    t->name = "blob shadow";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = clamp01(1 - r);
            a = a * a * (3 - 2 * a);  // smooth edge, dark core
            t->setPixel(x, y, toRgba8({1, 1, 1, a}));
        }
    return t;
}

void normalMatrix(const Transform& t, float out[9]) {
    // (R S)^-T = R S^-1 for a rotation R and a scale S; a zero scale axis gives a zero
    // column (the surface is flat there; the shader normalises what is left).
    Quat r = t.rotation();
    Vec3 s = t.lossyScale();
    auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1 / v : 0.0f; };
    Vec3 cols[3] = {r * Vec3{inv(s.x), 0, 0}, r * Vec3{0, inv(s.y), 0}, r * Vec3{0, 0, inv(s.z)}};
    for (int c = 0; c < 3; ++c) {
        out[c * 3 + 0] = cols[c].x;
        out[c * 3 + 1] = cols[c].y;
        out[c * 3 + 2] = cols[c].z;
    }
}

}  // namespace

struct GlRenderer::Impl {
    explicit Impl(const GlRendererOptions& o)
        : fonts(o.regularFont, o.boldFont), painter(quads, textures, fonts, uploads) {}

    // The mesh programs, one per gl::shaders::MeshShading kind.
    struct MeshProgram {
        gl::Program program;
        struct {
            GLint viewProjection, uvTransform, color, lightDirection, lightColor, ambient, eye,
                specular, shininess, rim, emission;
        } u{};
    };
    MeshProgram meshPrograms[gl::shaders::kMeshShadingKinds];
    MeshProgram& meshProgram(bool lit, bool textured) {
        return meshPrograms[gl::shaders::MeshShading{lit, textured}.index()];
    }
    gl::TextureCache textures;
    gl::MeshCache meshes;
    gl::QuadBatch quads;
    gl::FontLibrary fonts;
    gl::UploadStats uploads;
    gl::GlPainter painter;
    gl::UiDrawer ui;
    gl::RenderTarget target;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    int maxSamples = 0;
    std::shared_ptr<Texture> blob;
    std::shared_ptr<Mesh> warmQuad;  // what a picture drawn ahead is drawn on
    int framesDrawn = 0;
    bool meshBuilt = false, meshFailed = false;  // the lit mesh program, made when first needed
    bool packTextAhead = false;                  // a scene was loaded since the last frame
    bool dropTextAhead = false;                  // the frame after it
    bool untexturedDrawnAhead = false;
    bool resolvedAhead = false;
    int framesSinceCollect = 0;

    // Per-frame lists, kept between frames for their capacity.
    std::vector<gl::InstanceData> instances;      // one per MeshRenderer, gather order
    std::vector<gl::InstanceData> drawInstances;  // in draw order
    std::vector<MeshItem> opaque, transparentMeshes;
    std::vector<SpriteItem> sprites;
    std::vector<TransparentItem> transparent;
    std::vector<gl::ShadowReceiver> receivers;
    std::vector<Caster> casters;
    std::vector<Run> runs;
    std::vector<std::uint32_t> transparentInstance;
    std::vector<gl::ScissorBox> hidden;  // the last gathered 2D layer's opaque boxes

    void abandon() {
        textures.abandon();
        meshes.abandon();
        quads.abandon();
        target.abandon();
        for (MeshProgram& p : meshPrograms)
            p.program.abandon();
        instanceBuffer = 0;
    }
};

bool isSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

GlRenderer::GlRenderer(Engine& engine, GlRendererOptions options)
    : System(engine), options_(std::move(options)), impl_(std::make_unique<Impl>(options_)) {
    if (!contextIsCurrent()) {
        error_ =
            "no OpenGL context is current: open the window (GameWindow or GlContext) before adding "
            "the renderer";
        log::error(error_);
        return;
    }
    if (epoxy_gl_version() < 33) {
        error_ = std::string("OpenGL 3.3 is needed, the context is ") +
                 reinterpret_cast<const char*>(glGetString(GL_VERSION));
        log::error(error_);
        return;
    }
    Impl& m = *impl_;
    // The mesh programs wait for the first frame with a camera (or the pictures drawn
    // ahead from the second frame): the start menu's first frame draws only the 2D layer,
    // and a compile costs milliseconds on a software rasterizer.
    if (!m.quads.init(error_)) {
        log::errorf("renderer: %s", error_.c_str());
        return;
    }
    glGenBuffers(1, &m.instanceBuffer);
    glGetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
    if (options_.msaaSamples == kMsaaAuto) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = isSoftwareRenderer(name ? name : "");
        options_.msaaSamples = software ? 0 : kMsaaOnGpu;
        log::infof("renderer: %s, %s", name ? name : "unnamed",
                   software ? "a software rasterizer: no multisampling" : "4x multisampling");
    }
    m.blob = makeBlobTexture();
    m.warmQuad = meshes::quad(1, 1);
    drawAhead(engine).add(m.blob);  // the first thrown ball's shadow then costs nothing
    // Left-handed meshes wound clockwise seen from outside: see gl_convention.hpp.
    glFrontFace(GL_CW);
    ok_ = true;
    // The overlay drawers exist whenever a renderer does, so code can register early.
    overlayDrawers(engine);
}

GlRenderer::~GlRenderer() {
    // With the window already gone there is nothing to delete (the context took every
    // object with it) and no GL call may be made.
    if (!contextIsCurrent()) {
        impl_->abandon();
        return;
    }
    if (impl_->instanceBuffer) glDeleteBuffers(1, &impl_->instanceBuffer);
}

int GlRenderer::msaaSamples() const {
    return impl_->target.samples();
}

gl::FontLibrary& GlRenderer::fonts() {
    return impl_->fonts;
}

void GlRenderer::sceneLoaded() {
    impl_->packTextAhead = true;
}

void GlRenderer::lateFrame() {
    if (!ok_) return;
    drawFrame();
}

bool GlRenderer::redrawWith(const std::function<void(Painter2D&)>& over) {
    if (!ok_) return false;
    drawFrame(&over);
    return true;
}

bool GlRenderer::meshProgramReady() {
    Impl& m = *impl_;
    if (m.meshBuilt) return true;
    if (m.meshFailed) return false;
    for (int i = 0; i < gl::shaders::kMeshShadingKinds; ++i) {
        Impl::MeshProgram& p = m.meshPrograms[i];
        const std::string fragment =
            gl::shaders::meshFragment(gl::shaders::MeshShading::ofIndex(i));
        if (!p.program.build("mesh", gl::shaders::kMeshVertex, fragment.c_str(), error_)) {
            // Said once; the 2D layer still draws.
            m.meshFailed = true;
            log::errorf("renderer: %s", error_.c_str());
            return false;
        }
        const gl::Program& g = p.program;
        g.use();
        // A kind without lighting or texture has no such uniforms: -1, which GL ignores.
        p.u = {g.uniform("uViewProjection"),
               g.uniform("uUvTransform"),
               g.uniform("uColor"),
               g.uniform("uLightDirection"),
               g.uniform("uLightColor"),
               g.uniform("uAmbient"),
               g.uniform("uEye"),
               g.uniform("uSpecular"),
               g.uniform("uShininess"),
               g.uniform("uRim"),
               g.uniform("uEmission")};
        glUniform1i(g.uniform("uTexture"), 0);
    }
    m.meshBuilt = true;
    return true;
}

void GlRenderer::drawOneAhead(bool cameraFrame) {
    Impl& m = *impl_;
    // The first frame goes out as soon as it can; the pictures wait for the next.
    if (m.framesDrawn++ == 0) return;
    auto* ahead = engine().system<DrawAhead>();
    if (!ahead || ahead->pending() == 0 || !meshProgramReady()) return;
    // Drawn into the 3D picture's own target (a scene without a camera has not made it
    // yet: made here, in the start-up wait, not on the game's first frame).
    const ScreenSize screen = engine().screen();
    const int samples = std::min(options_.msaaSamples, m.maxSamples);
    if (!m.target.ensure(screen, samples) && !m.target.ensure(screen, 0)) return;
    std::shared_ptr<Texture> texture = ahead->takeReady();
    if (!texture) return;
    m.target.bind();
    drawAheadInto(texture);
    // The resolve into the window's picture, once (a start menu without a camera never
    // resolves, and the first one compiles the copy's program or a blit's),
    // and the 2D layer's quads there. The frame's clear or its own resolve covers both.
    if (!m.resolvedAhead) {
        m.resolvedAhead = true;
        m.target.resolveTo(0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.width, screen.height);
    drawQuadsAhead(texture);
    if (cameraFrame) m.target.bind();
}

void GlRenderer::drawAheadInto(const std::shared_ptr<Texture>& texture) {
    Impl& m = *impl_;
    GLuint name = m.textures.get(texture, m.uploads);
    gl::GpuMesh* quad = m.meshes.get(m.warmQuad, m.uploads);
    if (!name || !quad) return;
    // A quad over the middle of the picture (identity transforms: clip space), drawn with
    // the picture in the states a frame draws pictures in: opaque and blended meshes,
    // then blended quads (sprites, shadows, the 2D layer's program).
    const Mat4 identity = Mat4::identity();
    gl::InstanceData instance{};
    std::copy(&identity.m[0][0], &identity.m[0][0] + 16, instance.model);
    instance.normal[0] = instance.normal[4] = instance.normal[8] = 1;
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
    if (m.instanceCapacity < sizeof instance) m.instanceCapacity = sizeof instance;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof instance, &instance);
    for (Impl::MeshProgram& p : m.meshPrograms) {
        p.program.use();
        glUniformMatrix4fv(p.u.viewProjection, 1, GL_FALSE, &identity.m[0][0]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glBindVertexArray(quad->vao);
    gl::bindInstances(m.instanceBuffer, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    auto draw = [&] {
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(quad->indexCount),
                                GL_UNSIGNED_INT, nullptr, 1);
    };
    // Each state a mesh is drawn in: opaque, blended, added, lit and unlit; the untextured
    // programs once, with the first picture (texture 0 is a kind of texture of its own).
    auto drawEachState = [&](bool textured) {
        for (bool lit : {true, false}) {
            m.meshProgram(lit, textured).program.use();
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            draw();
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            draw();
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            draw();
        }
    };
    drawEachState(true);
    if (!m.untexturedDrawnAhead) {
        m.untexturedDrawnAhead = true;
        glBindTexture(GL_TEXTURE_2D, 0);
        drawEachState(false);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    drawQuadsAhead(texture);
    ++stats_.drawnAhead;
}

void GlRenderer::drawQuadsAhead(const std::shared_ptr<Texture>& texture) {
    // Blended quads over the middle of the bound picture, with and without the depth test
    // (sprites and shadows; the 2D layer).
    Impl& m = *impl_;
    GLuint name = m.textures.get(texture, m.uploads);
    const gl::QuadCorners q{
        {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    int calls = 0;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (bool depth : {true, false}) {
        if (depth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        m.quads.begin(Mat4::identity(), &calls);
        m.quads.add(name, q, Color::white(), texture && texture->format == TexelFormat::Coverage);
        m.quads.flush();
    }
    // As a wholly opaque sprite is drawn (the backdrop): depth-tested, blending off.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    m.quads.begin(Mat4::identity(), &calls);
    m.quads.add(name, q, Color::white(), texture && texture->format == TexelFormat::Coverage);
    m.quads.flush();
    glEnable(GL_BLEND);
    // And as the blob shadows are drawn: depth-tested and pulled towards the eye, a state
    // of its own on a software rasterizer (compiled at the first frame with a shadow).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    m.quads.begin(Mat4::identity(), &calls);
    m.quads.add(name, q, Color::white(), texture && texture->format == TexelFormat::Coverage);
    m.quads.flush();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
}

void GlRenderer::drawFrame(const std::function<void(Painter2D&)>* over) {
    Impl& m = *impl_;
    stats_ = {};
    m.uploads = {};
    ScreenSize screen = engine().screen();
    Camera* camera = Camera::main(engine());
    if (m.dropTextAhead) {
        // What the scene's first frame did not draw from is not kept waiting.
        m.dropTextAhead = false;
        m.fonts.dropUnusedAhead();
    }
    if (m.packTextAhead) {
        // Workers pack the new scene's glyph atlases while this frame uploads and draws
        // what comes before its texts.
        m.packTextAhead = false;
        m.dropTextAhead = m.ui.packTextAhead(engine(), m.fonts) > 0;
    }
    // The start menu's very first frame, with no camera, goes straight into the window's
    // picture: no target to make, no resolve (a program compile on llvmpipe) before
    // the player sees anything. Every later frame goes through the 3D target and its
    // resolve, camera or not: drawn straight into the window's picture frame after frame,
    // SDL's offscreen (EGL) window grew by half a megabyte a frame.
    const bool direct = !camera && m.framesDrawn == 0;
    if (direct) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen.width, screen.height);
    } else {
        int samples = std::min(options_.msaaSamples, m.maxSamples);
        if (!m.target.ensure(screen, samples) && !m.target.ensure(screen, 0)) {
            if (!error_.empty()) return;
            error_ = "the driver refuses a framebuffer of " + std::to_string(screen.width) + "x" +
                     std::to_string(screen.height);
            log::error(error_);
            return;
        }
        m.target.bind();
    }
    glDisable(GL_SCISSOR_TEST);
    drawOneAhead(!direct);  // before the clear, which wipes it (never on the first frame)
    glDepthMask(GL_TRUE);
    Color bg = camera ? camera->background : Color::black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // ---- 2D, gathered: UI canvases, then the overlay drawers. Gathered after the 3D
    // draws are flushed, while the rasterizer works on them; gathered first while the
    // last frame's 2D layer hid a large part of the picture (a panel), so that the depth
    // buffer can be closed there and the 3D under it is never shaded.
    bool gathered = false;
    auto gather2D = [&] {
        gathered = true;
        m.painter.begin(screen);
        stats_.uiGraphics = m.ui.draw(engine(), m.painter, m.fonts);
        stats_.textsLaidOut = m.ui.textsLaidOut();
        // A redraw under something outside the game paints that thing in place of the
        // overlay drawers (whatever they show is under it, or is it).
        if (over) {
            if (*over) (*over)(m.painter);
        } else if (auto* overlays = engine().system<OverlayDrawers>()) {
            overlays->paint(m.painter);
        }
        m.painter.end();
        const int minPixels = screen.width * screen.height / kHiddenShareForDepth;
        m.painter.list().opaqueBoxes([&m](GLuint name) { return m.textures.opaqueBlocks(name); },
                                     minPixels, m.hidden);
    };
    if (!direct && camera && !m.hidden.empty()) {
        gather2D();
        stats_.hiddenBoxes = static_cast<int>(m.hidden.size());
        // Nearer than anything: the 3D draws fail the depth test there. The picture copied
        // into the window holds the clear colour under the boxes, which the 2D layer then
        // covers wholly.
        glEnable(GL_SCISSOR_TEST);
        clearDepthTo(0);
        for (const gl::ScissorBox& b : m.hidden) {
            glScissor(b.x, b.y, b.width, b.height);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        clearDepthTo(1);
        glDisable(GL_SCISSOR_TEST);
    }

    if (camera && meshProgramReady()) {
        gl::CameraMatrices cam = gl::cameraMatrices(*camera);
        // Sampled once per pixel, at its centre: what stays within half a pixel of the
        // picture's edge covers no sample (less a sixteenth for the rasterizer's snapping
        // of corners). A multisampled picture has samples nearer its edges: no inset.
        Vec2 inset{};
        if (m.target.samples() < 2)
            inset = {0.875f / static_cast<float>(screen.width),
                     0.875f / static_cast<float>(screen.height)};
        gl::Frustum frustum = gl::Frustum::fromViewProjection(cam.viewProjection, inset);
        m.instances.clear();
        m.opaque.clear();
        m.transparentMeshes.clear();
        m.sprites.clear();
        m.transparent.clear();
        m.receivers.clear();
        m.casters.clear();

        // ---- gather
        for (const auto& o : engine().objects()) {
            if (!o || !o->activeInHierarchy()) continue;
            for (const auto& comp : o->components()) {
                if (auto* mr = dynamic_cast<MeshRenderer*>(comp.get())) {
                    if (!mr->isActiveAndEnabled()) continue;
                    gl::GpuMesh* gpu = m.meshes.get(mr->mesh, m.uploads);
                    if (!gpu) continue;
                    const Transform& t = o->transform();
                    const Mat4& model = t.localToWorldMatrix();
                    Bounds world = gl::transformBounds(gpu->bounds, model);
                    if (mr->blobShadow)
                        m.casters.push_back({world, mr->blobShadowRadius, m.receivers.size()});
                    // Every renderer holds a receiver slot (so a caster can skip its own);
                    // one that takes no shadows gets bounds nothing lands on.
                    m.receivers.push_back(
                        !mr->receiveBlobShadows ? gl::ShadowReceiver::none()
                        : mr->blobShadowsFollowTilt
                            ? gl::ShadowReceiver::tiltedTop(gpu->bounds, model, world)
                            : gl::ShadowReceiver::top(world));
                    Vec3 centre = world.center();
                    // The mesh's own box as placed: a wall below the view is passed over,
                    // where a sphere round its world bounds would reach into the view.
                    if (!frustum.intersectsBox(gpu->bounds, model)) continue;
                    float depth = dot(centre - cam.eye, cam.forward);
                    const Mesh* drawnMesh = mr->mesh.get();
                    if (mr->detail && mr->detail->levels.size() > 1) {
                        // The level by the radius it covers: the largest half extent of
                        // the mesh's bounds times the largest scale, at its centre's depth.
                        Vec3 half = gpu->bounds.size() * 0.5f, s = t.lossyScale();
                        float r = std::max({half.x, half.y, half.z}) *
                                  std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
                        float px =
                            projectedRadiusPixels(r, depth, camera->fieldOfView, screen.height);
                        const int level = mr->detail->levelFor(px);
                        // Every level is on the GPU from the first sight of the object: a
                        // level first needed later costs no upload on that frame.
                        for (int i = 0; i < static_cast<int>(mr->detail->levels.size()); ++i) {
                            const auto& lm = mr->detail->levels[static_cast<size_t>(i)].mesh;
                            gl::GpuMesh* g = lm ? m.meshes.get(lm, m.uploads) : nullptr;
                            if (i == level && i > 0 && g) {
                                gpu = g;
                                drawnMesh = lm.get();
                            }
                        }
                    }
                    auto instance = static_cast<std::uint32_t>(m.instances.size());
                    gl::InstanceData& d = m.instances.emplace_back();
                    std::copy(&model.m[0][0], &model.m[0][0] + 16, d.model);
                    normalMatrix(t, d.normal);
                    bool drawn = false;
                    for (int s = 0; s < drawnMesh->subMeshCount(); ++s) {
                        if (static_cast<size_t>(s) >= mr->materials.size() ||
                            !mr->materials[static_cast<size_t>(s)])
                            continue;
                        const Material& mat = *mr->materials[static_cast<size_t>(s)];
                        SubMesh sm = drawnMesh->subMesh(s);
                        auto end = std::min<size_t>(
                            static_cast<size_t>(sm.firstIndex) + sm.indexCount, gpu->indexCount);
                        if (sm.firstIndex >= end) continue;
                        MeshItem item{gpu,
                                      &mat,
                                      m.textures.get(mat.mainTexture, m.uploads),
                                      sm.firstIndex,
                                      static_cast<std::uint32_t>(end - sm.firstIndex),
                                      instance,
                                      depth,
                                      mr->sortingOrder};
                        if (mat.isTransparent()) {
                            m.transparent.push_back(
                                {false, static_cast<std::uint32_t>(m.transparentMeshes.size()),
                                 depth, mr->sortingOrder,
                                 static_cast<std::uint32_t>(m.transparent.size())});
                            m.transparentMeshes.push_back(item);
                        } else {
                            m.opaque.push_back(item);
                        }
                        drawn = true;
                    }
                    if (drawn) ++stats_.meshRenderers;
                } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp.get())) {
                    if (!sr->isActiveAndEnabled() || !sr->sprite || !sr->sprite->texture() ||
                        sr->color.a <= 0)
                        continue;
                    const Sprite& sp = *sr->sprite;
                    float ppu = sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100;
                    Vec2 size = (sr->size.x != 0 || sr->size.y != 0)
                                    ? sr->size
                                    : Vec2{sp.rect().width / ppu, sp.rect().height / ppu};
                    float x0 = -sp.pivot().x * size.x, y0 = -sp.pivot().y * size.y;
                    const Mat4& model = o->transform().localToWorldMatrix();
                    Rect uv = spriteUv(sp);
                    SpriteItem item{{{model.transformPoint({x0, y0, 0}),
                                      model.transformPoint({x0 + size.x, y0, 0}),
                                      model.transformPoint({x0, y0 + size.y, 0}),
                                      model.transformPoint({x0 + size.x, y0 + size.y, 0})},
                                     {{uv.x, uv.y},
                                      {uv.x + uv.width, uv.y},
                                      {uv.x, uv.y + uv.height},
                                      {uv.x + uv.width, uv.y + uv.height}}},
                                    sr->color,
                                    0,
                                    false};
                    Vec3 centre = (item.corners.p[0] + item.corners.p[3]) * 0.5f;
                    if (!frustum.intersectsSphere(
                            centre, (item.corners.p[3] - item.corners.p[0]).length() * 0.5f))
                        continue;
                    item.texture = m.textures.get(sp.texture(), m.uploads);
                    const gl::OpaqueBlocks* blocks = m.textures.opaqueBlocksOf(sp.texture().get());
                    item.opaque = sr->color.a >= 1 && blocks && blocks->whollyOpaque;
                    m.transparent.push_back({true, static_cast<std::uint32_t>(m.sprites.size()),
                                             dot(centre - cam.eye, cam.forward), sr->sortingOrder,
                                             static_cast<std::uint32_t>(m.transparent.size())});
                    m.sprites.push_back(item);
                    ++stats_.sprites;
                }
            }
        }

        // ---- order: opaque by material, texture, mesh (into runs, drawn nearest first);
        // transparent back to front
        std::sort(m.opaque.begin(), m.opaque.end(), [](const MeshItem& a, const MeshItem& b) {
            if (a.material != b.material) return a.material < b.material;
            if (a.gpu != b.gpu) return a.gpu < b.gpu;
            if (a.firstIndex != b.firstIndex) return a.firstIndex < b.firstIndex;
            return a.instance < b.instance;
        });
        // Ties keep gather order (std::sort with the index as the last key: a stable sort
        // would allocate its buffer every frame).
        std::sort(m.transparent.begin(), m.transparent.end(),
                  [](const TransparentItem& a, const TransparentItem& b) {
                      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                      if (a.depth != b.depth) return a.depth > b.depth;
                      return a.order < b.order;
                  });
        m.drawInstances.clear();
        m.runs.clear();
        for (const MeshItem& it : m.opaque) {
            auto at = static_cast<std::uint32_t>(m.drawInstances.size());
            m.drawInstances.push_back(m.instances[it.instance]);
            if (!m.runs.empty()) {
                Run& r = m.runs.back();
                if (r.item->material == it.material && r.item->gpu == it.gpu &&
                    r.item->firstIndex == it.firstIndex && r.item->indexCount == it.indexCount) {
                    ++r.count;
                    r.depth = std::min(r.depth, it.depth);
                    continue;
                }
            }
            m.runs.push_back({&it, at, 1, it.depth});
        }
        // Nearest first: what stands in front fills the depth buffer before what it hides
        // is shaded (a software rasterizer then skips the hidden pixels' shading).
        std::sort(m.runs.begin(), m.runs.end(), [](const Run& a, const Run& b) {
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.firstInstance < b.firstInstance;
        });
        m.transparentInstance.clear();
        for (const MeshItem& it : m.transparentMeshes) {
            m.transparentInstance.push_back(static_cast<std::uint32_t>(m.drawInstances.size()));
            m.drawInstances.push_back(m.instances[it.instance]);
        }
        if (!m.drawInstances.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
            size_t bytes = m.drawInstances.size() * sizeof(gl::InstanceData);
            if (bytes > m.instanceCapacity)
                m.instanceCapacity = std::max(bytes, m.instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.instanceCapacity), nullptr,
                         GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                            m.drawInstances.data());
        }

        // ---- lit meshes
        Vec3 lightDir{-0.3f, -0.8f, 0.5f};
        Color lightColor = Color::white(), ambient{0.32f, 0.34f, 0.40f};
        if (DirectionalLight* l = DirectionalLight::main(engine())) {
            lightDir = l->direction();
            lightColor = l->radiance();
            ambient = l->ambient;
        }
        lightDir = lightDir.normalized();
        for (Impl::MeshProgram& p : m.meshPrograms) {
            p.program.use();
            glUniformMatrix4fv(p.u.viewProjection, 1, GL_FALSE, &cam.viewProjection.m[0][0]);
            glUniform3f(p.u.lightDirection, lightDir.x, lightDir.y, lightDir.z);
            glUniform3f(p.u.lightColor, lightColor.r, lightColor.g, lightColor.b);
            glUniform3f(p.u.ambient, ambient.r, ambient.g, ambient.b);
            glUniform3f(p.u.eye, cam.eye.x, cam.eye.y, cam.eye.z);
        }
        glActiveTexture(GL_TEXTURE0);

        const Material* boundMaterial = nullptr;
        const Impl::MeshProgram* boundProgram = nullptr;
        auto useMaterial = [&](const Material& mat, GLuint texture) {
            const Impl::MeshProgram& p = m.meshProgram(!mat.unlit, texture != 0);
            if (&p != boundProgram) {
                boundProgram = &p;
                boundMaterial = nullptr;
                p.program.use();
            }
            if (&mat == boundMaterial) return;
            boundMaterial = &mat;
            glUniform4f(p.u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform4f(p.u.uvTransform, mat.textureScale.x, mat.textureScale.y,
                        mat.textureOffset.x, mat.textureOffset.y);
            glUniform1f(p.u.specular, mat.specular);
            glUniform1f(p.u.shininess, std::max(mat.shininess, 1.0f));
            glUniform1f(p.u.rim, mat.rimLight);
            glUniform3f(p.u.emission, mat.emission.r, mat.emission.g, mat.emission.b);
            if (mat.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        };
        auto drawMesh = [&](const MeshItem& it, std::uint32_t firstInstance, std::uint32_t count) {
            useMaterial(*it.material, it.texture);
            glBindVertexArray(it.gpu->vao);
            gl::bindInstances(m.instanceBuffer, firstInstance);
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(it.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(static_cast<size_t>(it.firstIndex) * sizeof(std::uint32_t)),
                static_cast<GLsizei>(count));
            ++stats_.drawCalls;
            stats_.triangles += static_cast<int>(it.indexCount / 3 * count);
        };

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        for (const Run& r : m.runs)
            drawMesh(*r.item, r.firstInstance, r.count);

        // ---- blob shadows
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        if (!m.casters.empty()) {
            m.quads.begin(cam.viewProjection, &stats_.drawCalls);
            GLuint blob = m.textures.get(m.blob, m.uploads);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -1);
            for (const Caster& c : m.casters) {
                gl::BlobShadow s = gl::placeBlobShadow(c.bounds, c.radius, m.receivers,
                                                       c.receiverIndex, options_.shadows);
                if (s.alpha <= 0) continue;
                Vec3 p = s.centre;
                float r = s.radius;
                // Each corner on the surface's plane: flat on a floor, along a slope.
                auto corner = [&](float x, float z) { return Vec3{x, s.heightAt(x, z), z}; };
                gl::QuadCorners q{{corner(p.x - r, p.z - r), corner(p.x + r, p.z - r),
                                   corner(p.x - r, p.z + r), corner(p.x + r, p.z + r)},
                                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
                m.quads.add(blob, q, options_.shadowColor.withAlpha(s.alpha));
                ++stats_.shadows;
            }
            m.quads.flush();
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        // ---- transparent meshes and sprites, back to front
        bool quadMode = false;
        BlendMode blend = BlendMode::Transparent;  // Opaque: blending off
        auto setBlend = [&](BlendMode b) {
            if (b == blend) return;
            if (quadMode) m.quads.flush();
            if (b == BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                if (blend == BlendMode::Opaque) glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA,
                            b == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            }
            blend = b;
        };
        for (const TransparentItem& t : m.transparent) {
            if (t.sprite) {
                setBlend(m.sprites[t.index].opaque ? BlendMode::Opaque : BlendMode::Transparent);
                if (!quadMode) {
                    m.quads.begin(cam.viewProjection, &stats_.drawCalls);
                    glDisable(GL_CULL_FACE);
                    quadMode = true;
                }
                const SpriteItem& s = m.sprites[t.index];
                m.quads.add(s.texture, s.corners, s.color);
            } else {
                const MeshItem& it = m.transparentMeshes[t.index];
                setBlend(it.material->blend == BlendMode::Additive ? BlendMode::Additive
                                                                   : BlendMode::Transparent);
                if (quadMode) {
                    m.quads.flush();
                    quadMode = false;
                    boundProgram = nullptr;  // the quads' program is in use
                }
                drawMesh(it, m.transparentInstance[t.index], 1);
            }
        }
        if (quadMode) m.quads.flush();
        if (blend == BlendMode::Opaque) glEnable(GL_BLEND);
        glBindVertexArray(0);
    }

    // The rasterizer starts on the 3D picture now (a software one on its own threads)
    // while this thread gathers the 2D layer; the resolve below waits for it.
    if (!direct) glFlush();

    if (!gathered) gather2D();

    // ---- resolve: the 2D layer goes straight into the window's single-sample picture
    // (its edges are the pictures' own, and it costs a quarter of the fill there)
    if (!direct) m.target.resolveTo(0);

    // ---- 2D, drawn
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    m.painter.draw(&stats_.drawCalls);

    // ---- read back
    if (captureRequested_) {
        captureRequested_ = false;
        capture_.width = screen.width;
        capture_.height = screen.height;
        capture_.pixels.resize(static_cast<size_t>(screen.width) *
                               static_cast<size_t>(screen.height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, screen.width, screen.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     capture_.pixels.data());
    }
    stats_.textureUploads = m.uploads.textures;
    stats_.meshUploads = m.uploads.meshes;
    if (++m.framesSinceCollect >= kCollectEveryFrames) {
        m.framesSinceCollect = 0;
        m.textures.collect();
        m.meshes.collect();
    }
}

}  // namespace eng
