// Frame time of the GL renderer on a representative court at 540 x 960, against a
// reference scene (one lit sphere of ~6 000 triangles over one textured quad) measured
// in the same run. Software rendering (Mesa llvmpipe) scales with the cores it gets, so
// the figure that matters is the ratio: the court should cost at most twice the
// reference. Each iteration is one engine frame, finished on the GPU (glFinish).
//
//   SDL_VIDEODRIVER=offscreen ./build/bench/bench/render/bench_render
//
// Counters: median_ms and p99_ms of the frame times, draw_calls and triangles of one
// frame, allocs/frame in steady state, and x_reference (court median / reference median).
// The court carries the game's HUD (a UI canvas with labels, a bar and two buttons).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/ui.hpp"

namespace {

using namespace eng;

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 240;
double g_referenceMedian = 0;

std::shared_ptr<Texture> stripes(Color a, Color b, int n, int band) {
    auto t = Texture::create(n, n);
    t->wrap = WrapMode::Repeat;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->setPixel(x, y, toRgba8(((x / band + y / band) % 2) ? a : b));
    return t;
}

MeshRenderer& add(Engine& e, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 at,
                  Vec3 scale = Vec3::one()) {
    Object& o = e.createObject(mesh->name);
    o.transform().setPosition(at);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.setMaterial(std::move(mat));
    return r;
}

void addCamera(Engine& e, Vec3 at, Vec3 target) {
    Object& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(at);
    o.transform().lookAt(target);
    o.addComponent<Camera>().fieldOfView = 55;
}

void addSun(Engine& e) {
    Object& o = e.createObject("Sun");
    o.transform().setEulerAngles({50, -30, 0});
    o.addComponent<DirectionalLight>();
}

// A net-like sheet that ripples every frame: the mesh changes in place, so the renderer
// re-uploads it each frame (as the cloth's will).
struct Ripple : Component {
    std::shared_ptr<Mesh> mesh;
    std::vector<Vec3> rest;
    void Start() override {
        for (const Vertex& v : mesh->vertices)
            rest.push_back(v.position);
    }
    void Update() override {
        float t = engine().time().time();
        for (size_t i = 0; i < rest.size(); ++i) {
            Vec3 p = rest[i];
            p.y += 0.05f * std::sin(t * 4 + p.x * 9) * std::cos(t * 3 + p.z * 7);
            mesh->vertices[i].position = p;
        }
        mesh->recalculateNormals();
    }
};

void buildReference(Engine& e) {
    addCamera(e, {0, 0, -4}, {0, 0, 0});
    addSun(e);
    auto quadMat = Material::create("wall", Color::white());
    quadMat->mainTexture = stripes(Color::hex(0x3a6ea5), Color::hex(0x28507a), 256, 32);
    add(e, meshes::quad(8, 12), quadMat, {0, 0, 2});
    auto ballMat = Material::create("ball", Color::white());
    ballMat->mainTexture = stripes(Color::hex(0xff7a1a), Color::hex(0x301808), 256, 16);
    add(e, meshes::sphere(1, 64, 48), ballMat, {0, 0, 0});  // 6 016 triangles
}

// The game's HUD over the court: score and clock labels, a stage bar, two buttons.
void buildHud(Engine& e) {
    Canvas& c = ui::createCanvas(e, "HUD");
    auto panel = Sprite::fromTexture(Texture::create(32, 32, Color::hex(0x1b2a4a, 0.8f)));
    panel->setBorder({8, 8, 8, 8});
    Image& top = ui::createImage(
        c, "top",
        {.anchors = ui::Anchors::stretchWidth(1), .position = {0, -90}, .size = {-40, 150}}, panel);
    top.type = ImageType::Sliced;
    ui::createText(top, "score",
                   {.anchors = ui::Anchors::left(), .position = {200, 0}, .size = {360, 120}},
                   "SCORE 042", 64);
    ui::createText(top, "time",
                   {.anchors = ui::Anchors::right(), .position = {-200, 0}, .size = {360, 120}},
                   "0:27", 64)
        .fontStyle = FontStyle::Bold;
    Image& bar = ui::createImage(
        c, "stage", {.anchors = ui::Anchors::top(), .position = {0, -220}, .size = {800, 36}},
        nullptr, Color::hex(0xffb020));
    bar.type = ImageType::Filled;
    bar.setFillAmount(0.6f);
    ui::createButton(
        c, "pause",
        {.anchors = ui::Anchors::bottomLeft(), .position = {120, 120}, .size = {160, 160}}, panel,
        "II");
    ui::createButton(
        c, "menu",
        {.anchors = ui::Anchors::bottomRight(), .position = {-120, 120}, .size = {160, 160}}, panel,
        "Menu");
}

void buildCourt(Engine& e) {
    addCamera(e, {0, 2.4f, -5.5f}, {0, 1.2f, 3});
    addSun(e);
    // Backdrop: a large sprite behind everything.
    Object& backdrop = e.createObject("backdrop");
    backdrop.transform().setPosition({0, 4, 16});
    auto& sr = backdrop.addComponent<SpriteRenderer>();
    sr.sprite = Sprite::fromTexture(stripes(Color::hex(0x1b2a4a), Color::hex(0x22355c), 256, 64));
    sr.size = {40, 30};

    // The court: floor tiles, side walls, front wall, top rail (boxes, three materials).
    auto floorA = Material::create("floorA", Color::white());
    floorA->mainTexture = stripes(Color::hex(0xc08a50), Color::hex(0xb07a40), 128, 16);
    auto floorB = floorA->clone();
    floorB->color = Color::hex(0xe0e0e0);
    auto wall = Material::create("wall", Color::hex(0x5a7ca8));
    auto box = meshes::box({1, 1, 1});
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 3; ++x)
            add(e, box, (x + z) % 2 ? floorA : floorB,
                {static_cast<float>(x) * 2 - 2, -0.1f, static_cast<float>(z) * 2.5f - 2},
                {2, 0.2f, 2.5f});
    for (int side : {-1, 1})
        for (int z = 0; z < 3; ++z)
            add(e, box, wall, {side * 3.1f, 1, static_cast<float>(z) * 3.3f - 1.5f},
                {0.2f, 2, 3.3f});
    add(e, box, wall, {0, 0.2f, -2.6f}, {6, 0.4f, 0.2f});    // front wall
    add(e, box, wall, {0, 2.2f, 7.8f}, {6.4f, 0.2f, 0.2f});  // top rail
    // Backboard, pole, ring (torus) and the net (a rippling sheet).
    auto board = Material::create("board", Color::white().withAlpha(0.85f));
    add(e, box, board, {0, 3.1f, 6.2f}, {1.8f, 1.1f, 0.05f});
    add(e, meshes::cylinder(0.08f, 3.2f, 16), wall, {0, 1.6f, 6.5f});
    auto ring = Material::create("ring", Color::hex(0xff5a1a));
    ring->specular = 0.6f;
    add(e, meshes::torus(0.45f, 0.03f, 48, 12), ring, {0, 2.75f, 5.7f}).receiveBlobShadows = false;
    auto netMat = Material::create("net", Color::white().withAlpha(0.9f));
    netMat->doubleSided = true;
    auto net = meshes::plane(0.8f, 0.8f, 16, 16);
    MeshRenderer& netRenderer = add(e, net, netMat, {0, 2.45f, 5.7f});
    netRenderer.receiveBlobShadows = false;
    netRenderer.object().transform().setEulerAngles({70, 0, 0});
    netRenderer.object().addComponent<Ripple>().mesh = net;
    // Six balls, each its own texture, with blob shadows.
    auto ballMesh = meshes::sphere(0.25f, 32, 16);
    for (int i = 0; i < 6; ++i) {
        auto m = Material::create("ball", Color::white());
        Color panel = lerp(Color::hex(0xff7a1a), Color::hex(0x3a9ad9), static_cast<float>(i) / 5);
        m->mainTexture = stripes(panel, Color::hex(0x301808), 128, 8);
        m->rimLight = 0.25f;
        MeshRenderer& b = add(
            e, ballMesh, m,
            {static_cast<float>(i) * 0.6f - 1.5f, 0.25f, -1.2f - 0.3f * static_cast<float>(i % 2)});
        b.blobShadow = true;
        b.blobShadowRadius = 0.3f;
    }
    buildHud(e);
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(
        std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

void runScene(benchmark::State& state, void (*build)(Engine&), bool reference, const char* name) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlContextOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = 540;
    o.height = 960;
    o.highDpi = false;
    std::string error;
    auto context = GlContext::create(o, error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        EngineConfig config;
        Engine engine(config);
        engine.setScreenSize(context->drawableSize());
        auto& renderer = engine.addSystem<GlRenderer>();
        if (!renderer.ok()) {
            state.SkipWithError(renderer.error().c_str());
            return;
        }
        build(engine);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            engine.frame();
            glFinish();
            context->swapBuffers();
        }
        std::vector<double> ms;
        ms.reserve(kMeasuredFrames);
        hr::bench::AllocCounter allocs;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            engine.frame();
            glFinish();
            context->swapBuffers();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        state.counters["allocs/frame"] = allocs.perIteration(state);
        // HR_BENCH_SCREENSHOT=dir: one more frame, written as <dir>/reference.png or court.png.
        if (const char* dir = std::getenv("HR_BENCH_SCREENSHOT")) {
            renderer.requestCapture();
            engine.frame();
            render::writePng(std::string(dir) + "/" + name + ".png", renderer.capture());
        }
        double median = percentile(ms, 0.5);
        state.counters["median_ms"] = median;
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["triangles"] = renderer.stats().triangles;
        state.counters["msaa"] = renderer.msaaSamples();
        if (reference)
            g_referenceMedian = median;
        else if (g_referenceMedian > 0)
            state.counters["x_reference"] = median / g_referenceMedian;
    }
}

void BM_ReferenceSphereOverQuad(benchmark::State& state) {
    runScene(state, buildReference, true, "reference");
}
void BM_CourtScene(benchmark::State& state) {
    runScene(state, buildCourt, false, "court");
}

BENCHMARK(BM_ReferenceSphereOverQuad)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CourtScene)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace
