// The GL renderer, offscreen: a small lit scene renders and its screenshot is written,
// the left-handed winding survives the trip to OpenGL, a 40-object scene stays within
// its draw-call budget, GPU copies follow their sources, and the 2D layer draws.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/draw_ahead.hpp"
#include "engine/render/gl/gpu_cache.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/gl/samples_passed.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_detail.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"
#include "tests/render/gl_fixture.hpp"

namespace {

using namespace eng;
using hr::test::colourDistance;

std::shared_ptr<Texture> checker(Color a, Color b, int n = 16) {
    auto t = Texture::create(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->setPixel(x, y, toRgba8(((x / 4 + y / 4) % 2) ? a : b));
    return t;
}

MeshRenderer& addMesh(Engine& e, const char* name, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> mat, Vec3 at) {
    Object& o = e.createObject(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.setMaterial(std::move(mat));
    return r;
}

Vec2 screenOf(const Camera& c, Vec3 world) {
    Vec3 s = c.worldToScreenPoint(world);
    return {s.x, s.y};
}

class GlRender : public hr::test::GlSceneTest {};

TEST_F(GlRender, LitTexturedSphereOnAPlaneOverABackdrop) {
    Camera& cam = addCamera({0, 1.2f, -4}, {0, 0.5f, 0});
    Object& sun = engine->createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<DirectionalLight>();

    // A plain matte floor, so any difference along it is the shadow's.
    auto floorMat = Material::create("floor", Color::hex(0xb0b0b0));
    floorMat->specular = 0;
    addMesh(*engine, "floor", meshes::plane(6, 6), floorMat, {0, 0, 0});
    auto ballMat = Material::create("ball", Color::white());
    ballMat->mainTexture = checker(Color::hex(0xff7a1a), Color::hex(0x402010));
    ballMat->rimLight = 0.3f;
    MeshRenderer& ball =
        addMesh(*engine, "ball", meshes::sphere(0.5f, 32, 16), ballMat, {0, 0.5f, 0});
    ball.blobShadow = true;
    ball.blobShadowRadius = 0.9f;  // wider than the ball, so it shows beside it

    Object& backdrop = engine->createObject("backdrop");
    backdrop.transform().setPosition({0, 2, 12});
    auto& sr = backdrop.addComponent<SpriteRenderer>();
    auto sky = Texture::create(4, 4, Color::hex(0x3060d0));
    sr.sprite = Sprite::fromTexture(sky);
    sr.size = {40, 30};

    Bitmap img = render(2);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    auto png = std::filesystem::path(::testing::TempDir()) / "gl_smoke.png";
    std::string error;
    ASSERT_TRUE(render::writePng(png, img, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(png), 200u);

    std::set<std::uint32_t> colours;
    for (Rgba8 p : img.pixels)
        colours.insert(static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b));
    EXPECT_GT(colours.size(), 50u) << "the picture is blank or flat";

    Vec2 ballAt = screenOf(cam, {0, 0.5f, 0});
    Rgba8 atBall = img.at(static_cast<int>(ballAt.x), static_cast<int>(ballAt.y));
    Rgba8 sky0 = img.at(kWidth / 2, kHeight - 3);  // above the floor's far edge: backdrop
    EXPECT_LT(colourDistance(sky0, toRgba8(Color::hex(0x3060d0))), 12)
        << "the backdrop is not behind the scene";
    EXPECT_GT(colourDistance(atBall, sky0), 60) << "the ball is not drawn over the backdrop";
    // The ball is orange-ish where it is lit, not the floor's grey.
    EXPECT_GT(atBall.r, atBall.b);

    // The blob shadow darkens the floor beside the ball's foot, compared with the floor
    // further out at the same depth.
    Vec2 nearFoot = screenOf(cam, {0.55f, 0.0f, -0.2f});
    Vec2 farOut = screenOf(cam, {2.0f, 0.0f, -0.2f});
    auto lum = [](Rgba8 p) { return p.r + p.g + p.b; };
    EXPECT_LT(lum(img.at(static_cast<int>(nearFoot.x), static_cast<int>(nearFoot.y))),
              lum(img.at(static_cast<int>(farOut.x), static_cast<int>(farOut.y))));
    EXPECT_EQ(renderer->stats().shadows, 1);
}

// A quad faces -z; seen from -z it is its front, from +z its back, which is culled
// unless the material is double-sided.
struct FacingCase {
    const char* name;
    float cameraZ;
    bool doubleSided;
    bool visible;
};

class Facing : public GlRender, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(Facing, FrontFacesDrawBackFacesAreCulled) {
    const FacingCase& c = GetParam();
    Camera& cam = addCamera({0, 0, c.cameraZ}, {0, 0, 0});
    cam.background = Color::black();
    auto mat = Material::create("red", Color{1, 0, 0});
    mat->unlit = true;
    mat->doubleSided = c.doubleSided;
    addMesh(*engine, "quad", meshes::quad(2, 2), mat, {0, 0, 0});
    Bitmap img = render();
    Rgba8 centre = img.at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre.r > 200, c.visible)
        << "centre pixel " << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
}

INSTANTIATE_TEST_SUITE_P(GlRender, Facing,
                         ::testing::Values(FacingCase{"Front", -3, false, true},
                                           FacingCase{"Back", 3, false, false},
                                           FacingCase{"BackDoubleSided", 3, true, true}),
                         [](const ::testing::TestParamInfo<FacingCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(GlRender, FortyObjectSceneStaysWithinTheDrawCallBudget) {
    addCamera({0, 3, -9}, {0, 1, 4});
    engine->createObject("Sun").addComponent<DirectionalLight>();
    auto court = Material::create("court", Color::hex(0x6a8caf));
    auto wall = Material::create("wall", Color::hex(0xd0d0d0));
    auto box = meshes::box({1, 1, 1});
    int objects = 0;
    for (int i = 0; i < 24; ++i, ++objects)
        addMesh(*engine, "tile", box, i % 2 ? court : wall,
                {static_cast<float>(i % 6) - 2.5f, 0, static_cast<float>(i / 6)});
    for (int i = 0; i < 6; ++i, ++objects) {
        auto m = Material::create("ball", Color::white());
        m->mainTexture = checker(Color{1, 0.5f, 0}, Color::black(), 8);
        addMesh(*engine, "ball", meshes::sphere(0.25f), m,
                {static_cast<float>(i) * 0.6f - 1.5f, 1, -1})
            .blobShadow = true;
    }
    addMesh(*engine, "ring", meshes::torus(0.45f, 0.03f),
            Material::create("ring", Color{1, 0.3f, 0}), {0, 3, 4});
    auto net = Material::create("net", Color::white().withAlpha(0.8f));
    net->doubleSided = true;
    addMesh(*engine, "net", meshes::plane(0.8f, 0.8f, 8, 8), net, {0, 2.6f, 4});
    objects += 2;
    for (int i = 0; i < 7; ++i, ++objects)
        addMesh(*engine, "pole", meshes::cylinder(0.05f, 3), wall,
                {static_cast<float>(i) - 3, 1.5f, 6});
    Object& backdrop = engine->createObject("backdrop");
    backdrop.transform().setPosition({0, 4, 14});
    auto& sr = backdrop.addComponent<SpriteRenderer>();
    sr.sprite = Sprite::fromTexture(Texture::create(8, 8, Color::hex(0x204080)));
    sr.size = {40, 30};
    ++objects;
    ASSERT_EQ(objects, 40);

    render(2);
    const RenderStats& s = renderer->stats();
    EXPECT_LE(s.drawCalls, 100);
    // Tiles share two materials and poles one: they go out instanced, far below one call each.
    EXPECT_LT(s.drawCalls, 20) << "objects that share a mesh and a material are not batched";
    EXPECT_GE(s.meshRenderers, 30);
    EXPECT_EQ(s.shadows, 6);
    EXPECT_EQ(s.sprites, 1);
}

TEST(GlRenderer, SoftwareRasterizersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Microsoft Basic Render Driver / Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"Adreno (TM) 640", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST_F(GlRender, MultisamplingFollowsTheRendererFoundUnlessForced) {
    addCamera({0, 0, -3}, {0, 0, 0});
    render();
    GLint driverMax = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &driverMax);
    const bool software = eng::isSoftwareRenderer(context->rendererText());
    EXPECT_EQ(renderer->msaaSamples(), software ? 0 : std::min<int>(eng::kMsaaOnGpu, driverMax))
        << context->rendererText();
    // Forced: as asked, within what the driver has.
    for (int asked : {0, 2, 4}) {
        engine = std::make_unique<eng::Engine>(hr::test::headlessConfig());
        engine->setScreenSize(context->drawableSize());
        eng::GlRendererOptions o;
        o.msaaSamples = asked;
        renderer = &engine->addSystem<eng::GlRenderer>(o);
        addCamera({0, 0, -3}, {0, 0, 0});
        render();
        const int expected = std::min<int>(asked, driverMax);
        EXPECT_EQ(renderer->msaaSamples(), expected < 2 ? 0 : expected) << asked;
    }
}

// Each material is shaded by the kind of program it asks for (lit or not, textured or
// not), with its own colour and texture, whichever kind was drawn before it: four quads
// side by side, each pixel against the light model worked out here.
TEST_F(GlRender, EachMaterialIsShadedByItsOwnKindOfProgram) {
    Camera& cam = addCamera({0, 0, -3}, {0, 0, 0});
    cam.background = Color::black();
    Object& sunObject = engine->createObject("Sun");
    sunObject.transform().setEulerAngles({30, 20, 0});
    DirectionalLight& sun = sunObject.addComponent<DirectionalLight>();
    const Color texel{0.5f, 1, 0.25f}, tint{1, 0.8f, 0.6f};
    auto texture = Texture::create(4, 4, texel);
    struct Kind {
        const char* name;
        bool lit, textured;
        float x;
    };
    const Kind kinds[] = {{"lit textured", true, true, -0.9f},
                          {"unlit plain", false, false, -0.3f},
                          {"lit plain", true, false, 0.3f},
                          {"unlit textured", false, true, 0.9f}};
    for (const Kind& k : kinds) {
        auto mat = Material::create(k.name, tint);
        mat->unlit = !k.lit;
        mat->specular = 0;  // diffuse and ambient only: a flat quad shades evenly
        if (k.textured) mat->mainTexture = texture;
        addMesh(*engine, k.name, meshes::quad(0.5f, 0.5f), mat, {k.x, 0, 0});
    }
    Bitmap img = render(2);
    // The quads face the camera (-z).
    const float diffuse = std::max(0.0f, dot(Vec3{0, 0, -1}, -sun.direction().normalized()));
    ASSERT_GT(diffuse, 0.2f) << "the light should reach the quads' fronts";
    const Color light = sun.radiance(), ambient = sun.ambient;
    for (const Kind& k : kinds) {
        Color base =
            k.textured ? Color{tint.r * texel.r, tint.g * texel.g, tint.b * texel.b} : tint;
        if (k.lit)
            base = {base.r * (ambient.r + light.r * diffuse),
                    base.g * (ambient.g + light.g * diffuse),
                    base.b * (ambient.b + light.b * diffuse)};
        Vec2 at = screenOf(cam, {k.x, 0, 0});
        Rgba8 got = img.at(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_LE(colourDistance(got, toRgba8(base)), 3)
            << k.name << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

TEST_F(GlRender, GpuCopiesFollowTheirSourcesVersions) {
    addCamera({0, 0, -3}, {0, 0, 0});
    render(2);  // the renderer's own picture drawn ahead (the shadow) goes up on frame 2
    auto tex = Texture::create(2, 2, Color{1, 0, 0});
    auto mat = Material::create("pic", Color::white());
    mat->unlit = true;
    mat->mainTexture = tex;
    auto mesh = meshes::quad(3, 3);
    addMesh(*engine, "quad", mesh, mat, {0, 0, 0});

    Bitmap first = render();
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    EXPECT_GT(first.at(kWidth / 2, kHeight / 2).r, 200);

    render();
    EXPECT_EQ(renderer->stats().textureUploads, 0) << "an unchanged texture was uploaded again";
    EXPECT_EQ(renderer->stats().meshUploads, 0);

    for (auto& p : tex->mutablePixels())
        p = {0, 0, 255, 255};
    tex->markChanged();
    for (auto& v : mesh->vertices)
        v.position = v.position * 0.1f;  // shrink away from the centre pixel...
    mesh->markChanged();
    Bitmap second = render();
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    // ...which the small quad still covers, now blue.
    Rgba8 c = second.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(c.b, 200);
    EXPECT_LT(c.r, 50);
    Rgba8 edge = second.at(kWidth / 2, kHeight / 2 + kHeight / 4);
    EXPECT_LT(edge.b, 200) << "the mesh change did not reach the GPU";
}

// Once the GPU holds a texture, pixels that can be painted again leave memory; the
// picture stays right, a later read paints the very same pixels, and pixels that are
// the only copy (written by hand) stay.
TEST_F(GlRender, UploadedPixelsThatCanBePaintedAgainLeaveMemory) {
    Camera& cam = addCamera({0, 0, -3}, {0, 0, 0});
    render();
    int paints = 0;
    auto lazy = Texture::lazy(8, 8, [&](std::vector<Rgba8>& pixels, int, int) {
        ++paints;
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {0, static_cast<std::uint8_t>(200 + i % 7), 0, 255};
    });
    lazy->filter = FilterMode::Point;
    auto written = checker(Color{1, 0, 0}, Color{1, 0, 0});
    written->filter = FilterMode::Point;
    auto matA = Material::create("lazy", Color::white());
    matA->unlit = true;
    matA->mainTexture = lazy;
    auto matB = Material::create("written", Color::white());
    matB->unlit = true;
    matB->mainTexture = written;
    addMesh(*engine, "left", meshes::quad(1, 1), matA, {-0.8f, 0, 0});
    addMesh(*engine, "right", meshes::quad(1, 1), matB, {0.8f, 0, 0});

    const Vec2 left = screenOf(cam, {-0.8f, 0, 0}), right = screenOf(cam, {0.8f, 0, 0});
    Bitmap picture = render();
    EXPECT_GE(renderer->stats().textureUploads, 2);
    EXPECT_GT(picture.at(static_cast<int>(left.x), static_cast<int>(left.y)).g, 190);
    EXPECT_GT(picture.at(static_cast<int>(right.x), static_cast<int>(right.y)).r, 200);
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(lazy->holdsPixels()) << "a lazy texture's pixels stayed after the upload";
    EXPECT_TRUE(written->holdsPixels()) << "pixels nothing can paint again were let go";

    Bitmap again = render();
    EXPECT_EQ(renderer->stats().textureUploads, 0) << "dropping the pixels is no change";
    EXPECT_GT(again.at(static_cast<int>(left.x), static_cast<int>(left.y)).g, 190);
    EXPECT_EQ(paints, 1) << "drawing does not need the pixels in memory";
    EXPECT_EQ(lazy->pixel(3, 2), (Rgba8{0, static_cast<std::uint8_t>(200 + 19 % 7), 0, 255}));
    EXPECT_EQ(paints, 2) << "a read after the drop paints them again";
}

// A texture drawn far smaller than it is samples its smaller levels: a one-texel
// black-and-white checker seen at about a tenth of its size reads as an even grey. With
// levels missing the texture would be incomplete (black), with none a noisy mix.
TEST_F(GlRender, AMinifiedTextureShowsTheAverageOfItsTexels) {
    addCamera({0, 0, -3}, {0, 0, 0});
    auto tex = Texture::create(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            tex->setPixel(x, y, (x + y) % 2 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255});
    tex->filter = FilterMode::Trilinear;
    auto mat = Material::create("checker", Color::white());
    mat->unlit = true;
    mat->mainTexture = tex;
    addMesh(*engine, "quad", meshes::quad(1, 1), mat, {0, 0, 0});

    Bitmap picture = render();
    // The quad covers a few dozen pixels around the centre: each is close to mid grey.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const Rgba8 c = picture.at(kWidth / 2 + dx, kHeight / 2 + dy);
            EXPECT_NEAR(c.r, 128, 24) << "at " << dx << ", " << dy;
            EXPECT_NEAR(c.g, 128, 24) << "at " << dx << ", " << dy;
        }
}

TEST_F(GlRender, DrawsTheDetailLevelItsSizeOnScreenAsksFor) {
    // The picture is 192 pixels tall: a ball of 0.2 covers 83 pixels at 0.4 in front of the
    // camera, 33 at 1, 17 at 2 and 6 at 6.
    Camera& cam = addCamera({0, 0, -1}, {0, 0, 0});
    render(2);  // the renderer's own picture drawn ahead goes up on frame 2
    auto detail = meshes::sphereDetail(0.2f, {40, 24, 16, 12});
    auto mat = Material::create("ball", Color::white());
    MeshRenderer& a = addMesh(*engine, "ball a", detail->levels.front().mesh, mat, {0, 0, 0});
    MeshRenderer& b = addMesh(*engine, "ball b", detail->levels.front().mesh, mat, {0, 0, 0});
    a.detail = detail;
    b.detail = detail;
    auto trianglesOf = [&](int level) {
        return static_cast<int>(detail->levels[static_cast<size_t>(level)].mesh->indices.size() /
                                3);
    };
    std::set<int> seen;
    render();
    EXPECT_EQ(renderer->stats().meshUploads, static_cast<int>(detail->levels.size()))
        << "every level goes up at first sight, not on the frame that first needs it";
    for (float z : {-0.6f, 0.0f, 1.0f, 5.0f, 12.0f}) {
        a.transform().setPosition({-0.05f * (z + 1), 0, z});
        b.transform().setPosition({0.05f * (z + 1), 0, z});
        render();
        float px = projectedRadiusPixels(0.2f, z + 1, cam.fieldOfView, kHeight);
        int level = detail->levelFor(px);
        seen.insert(level);
        // Both balls at the level of their size, in one instanced call.
        EXPECT_EQ(renderer->stats().triangles, 2 * trianglesOf(level)) << "depth " << z + 1;
        EXPECT_EQ(renderer->stats().drawCalls, 1) << "depth " << z + 1;
        EXPECT_EQ(renderer->stats().meshUploads, 0) << "depth " << z + 1;
    }
    EXPECT_EQ(seen.size(), detail->levels.size()) << "the depths should reach every level";
    // Twice the scale covers twice the pixels: a nearer level again.
    a.transform().setPosition({-0.3f, 0, 1});
    b.transform().setPosition({0.3f, 0, 1});
    render();
    const int small = renderer->stats().triangles / 2;
    a.transform().setLocalScale({2, 2, 2});
    render();
    EXPECT_GT(renderer->stats().triangles - small, small) << "the scaled ball kept its level";
    // Without levels the mesh itself is drawn however small it is.
    a.detail = nullptr;
    b.detail = nullptr;
    a.transform().setPosition({0, 0, 30});
    b.transform().setPosition({0, 0, 30});
    render();
    EXPECT_EQ(renderer->stats().triangles, 2 * trianglesOf(0));
}

TEST_F(GlRender, MipmapsMadeOnTheCpuMatchTheDrivers) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{64, 64}, Size{64, 48}, Size{16, 128}}) {
        auto tex = Texture::create(size.w, size.h);
        tex->filter = FilterMode::Trilinear;
        std::uint32_t state = 12345;  // a fixed noise: every texel differs from its neighbours
        for (auto& p : tex->mutablePixels()) {
            state = state * 1664525u + 1013904223u;
            p = {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                 static_cast<std::uint8_t>(state >> 8), static_cast<std::uint8_t>(state >> 4)};
        }
        gl::TextureCache cache;
        gl::UploadStats stats;
        GLuint ours = cache.get(tex, stats);
        ASSERT_NE(ours, 0u);
        GLuint driver = 0;
        glGenTextures(1, &driver);
        glBindTexture(GL_TEXTURE_2D, driver);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.w, size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int w = size.w, h = size.h, levels = 0;
        for (int level = 1; w > 1 || h > 1; ++level, ++levels) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            std::vector<Rgba8> a(static_cast<size_t>(w * h)), b(a.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_2D, ours);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
            glBindTexture(GL_TEXTURE_2D, driver);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, b.data());
            int worst = 0;
            for (size_t i = 0; i < a.size(); ++i)
                worst = std::max({worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                                  std::abs(a[i].b - b[i].b), std::abs(a[i].a - b[i].a)});
            // Rounding is the driver's own (it may filter in float from level 0): one step
            // at the first level, a few by the last. A misplaced block of this noise is off
            // by tens.
            EXPECT_LE(worst, level == 1 ? 1 : 3) << size.w << "x" << size.h << " level " << level;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_GE(levels, 6);
        glDeleteTextures(1, &driver);
    }
}

TEST_F(GlRender, AMeshFirstSeenAfterFramesWithoutACameraIsDrawnLit) {
    // The lit mesh program is made when a frame first needs it (a start menu has no 3D).
    render(3);
    Camera& cam = addCamera({0, 0, -3}, {0, 0, 0});
    cam.background = Color::black();
    auto red = Material::create("red", Color{1, 0, 0});
    red->unlit = true;
    addMesh(*engine, "ball", meshes::sphere(0.5f, 16, 8), red, {0, 0, 0});
    Bitmap img = render();
    EXPECT_LE(colourDistance(img.at(kWidth / 2, kHeight / 2), Rgba8{255, 0, 0, 255}), 3);
    EXPECT_LE(colourDistance(img.at(2, 2), Rgba8{0, 0, 0, 255}), 3);
}

TEST_F(GlRender, MipmapsMadeWithThePixelsAreUploadedAsTheyAre) {
    // Levels a worker made with the pixels go up unchanged (marked here with colours no
    // halving of the white picture gives); a level of the wrong size is made again.
    auto tex = Texture::create(8, 4, Color::white());
    tex->filter = FilterMode::Trilinear;
    std::vector<std::vector<Rgba8>> made = makeMipmaps(8, 4, tex->pixels());
    ASSERT_EQ(made.size(), 3u);  // 4x2, 2x1, 1x1
    std::fill(made[0].begin(), made[0].end(), Rgba8{10, 20, 30, 40});
    made[1].assign(5, Rgba8{1, 1, 1, 1});  // wrong size: ignored
    std::fill(made[2].begin(), made[2].end(), Rgba8{70, 80, 90, 100});
    tex->setMipmaps(made);
    gl::TextureCache cache;
    gl::UploadStats stats;
    GLuint name = cache.get(tex, stats);
    ASSERT_NE(name, 0u);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto level = [](int n, int count) {
        std::vector<Rgba8> out(static_cast<size_t>(count));
        glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    };
    EXPECT_EQ(level(1, 8), std::vector<Rgba8>(8, Rgba8{10, 20, 30, 40}));
    EXPECT_EQ(level(2, 2), std::vector<Rgba8>(2, Rgba8{10, 20, 30, 40}))
        << "remade from the level above it as uploaded";
    EXPECT_EQ(level(3, 1), std::vector<Rgba8>(1, Rgba8{70, 80, 90, 100}));
    EXPECT_TRUE(tex->takeMipmaps().empty()) << "the levels went with the upload";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A coverage texture (glyphs) goes up as one byte a texel, its mipmaps made from its
// coverage as a colour texture's are from its channels.
TEST_F(GlRender, CoverageTexturesGoUpAsOneChannelWithTheirOwnMipmaps) {
    auto tex = Texture::create(20, 12);
    tex->filter = FilterMode::Trilinear;
    tex->format = TexelFormat::Coverage;
    std::uint32_t state = 777;
    for (auto& p : tex->mutablePixels()) {
        state = state * 1664525u + 1013904223u;
        p = {255, 255, 255, static_cast<std::uint8_t>(state >> 24)};
    }
    const std::vector<Rgba8> source = tex->pixels();
    gl::TextureCache cache;
    gl::UploadStats stats;
    GLuint name = cache.get(tex, stats);
    ASSERT_NE(name, 0u);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_R8);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> level0(20 * 12), level1(10 * 6);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, level0.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RED, GL_UNSIGNED_BYTE, level1.data());
    for (size_t i = 0; i < level0.size(); ++i)
        ASSERT_EQ(level0[i], source[i].a) << "texel " << i;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            auto a = [&](int sx, int sy) {
                return int{source[static_cast<size_t>(sy * 20 + sx)].a};
            };
            int mean = (a(2 * x, 2 * y) + a(2 * x + 1, 2 * y) + a(2 * x, 2 * y + 1) +
                        a(2 * x + 1, 2 * y + 1) + 2) /
                       4;
            EXPECT_EQ(level1[static_cast<size_t>(y * 10 + x)], mean) << x << ", " << y;
        }
    // Changed to colour at the same size, it goes up as RGBA again.
    tex->format = TexelFormat::Rgba8;
    tex->markChanged();
    cache.get(tex, stats);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlRender, PicturesDrawnAheadAreUploadedOnePerFrameAndLeaveNoTrace) {
    addCamera({0, 0, -3}, {0, 0, 0});
    Bitmap plain = render(2);  // the renderer's own picture ahead (the shadow) goes first
    auto red = Texture::create(8, 8, Color{1, 0, 0}), blue = Texture::create(8, 8, Color{0, 0, 1});
    eng::drawAhead(*engine).add(red);
    eng::drawAhead(*engine).add(blue);
    Bitmap first = render();
    EXPECT_EQ(renderer->stats().drawnAhead, 1);
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_EQ(renderer->stats().drawCalls, 0) << "drawing ahead counted as the frame's drawing";
    render();
    EXPECT_EQ(renderer->stats().drawnAhead, 1);
    render();
    EXPECT_EQ(renderer->stats().drawnAhead, 0);
    // Nothing of them shows: the frames look as they did without.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            ASSERT_EQ(first.at(x, y), plain.at(x, y)) << x << "," << y;
    // A scene that then draws them uploads nothing.
    auto mat = Material::create("pic", Color::white());
    mat->unlit = true;
    mat->mainTexture = red;
    addMesh(*engine, "quad", meshes::quad(3, 3), mat, {0, 0, 0});
    Bitmap shown = render();
    EXPECT_EQ(renderer->stats().textureUploads, 0) << "the picture drawn ahead was uploaded again";
    EXPECT_GT(shown.at(kWidth / 2, kHeight / 2).r, 200);
}

TEST_F(GlRender, OpaqueMeshesDrawNearestFirstSoHiddenPixelsAreNotShaded) {
    auto samplesOf = [&] { return eng::gl::samplesPassed([&] { frame(); }); };
    // Five quads, each larger and further than the one before and each with its own
    // material and mesh (so neither orders them), made in two mixed orders: only the
    // furthest one's pixels are left for it, all others are covered by nearer quads.
    const int orders[2][5] = {{2, 0, 4, 1, 3}, {3, 1, 4, 0, 2}};
    for (const auto& order : orders) {
        engine = std::make_unique<eng::Engine>(hr::test::headlessConfig());
        engine->setScreenSize(context->drawableSize());
        renderer = &engine->addSystem<eng::GlRenderer>();
        addCamera({0, 0, -3}, {0, 0, 0});
        render(2);
        MeshRenderer* quads[5] = {};
        for (int k : order) {
            std::string name = "quad" + std::to_string(k);
            quads[k] = &addMesh(*engine, name.c_str(), meshes::quad(0.4f * (k + 1), 0.4f * (k + 1)),
                                Material::create(name, Color::white()), {0, 0, 0.5f * k});
        }
        for (int k = 0; k < 4; ++k)
            quads[k]->setEnabled(false);
        const GLuint furthestAlone = samplesOf();
        ASSERT_GT(furthestAlone, 1000u);
        for (int k = 0; k < 4; ++k)
            quads[k]->setEnabled(true);
        EXPECT_EQ(samplesOf(), furthestAlone)
            << "made in order " << order[0] << order[1] << order[2] << order[3] << order[4]
            << ": hidden parts of further quads were shaded";
    }
}

// A long low wall under the view (its world bounds' sphere reaches well into it), or
// with its top a fifth of a pixel into the picture, above the picture's edge but below
// the centres of its bottom row of pixels: not drawn at all, and the picture is the one
// without it. Raised into the view, it is drawn.
TEST_F(GlRender, MeshesThatCoverNoPixelCentreAreNotDrawn) {
    Camera& cam = addCamera({0, 0, -4}, {0, 0, 0});
    cam.background = Color::hex(0x202830);
    engine->createObject("Sun").addComponent<DirectionalLight>();
    addMesh(*engine, "ball", meshes::sphere(0.6f, 24, 12),
            Material::create("ball", Color::hex(0xff8020)), {0, 0, 0});
    MeshRenderer& wall = addMesh(*engine, "wall", meshes::box({8, 0.5f, 0.3f}),
                                 Material::create("wall", Color::hex(0x3050a0)), {0, -1.5f, -2.5f});
    wall.setEnabled(false);
    const Bitmap without = render(2);
    const int callsWithout = renderer->stats().drawCalls;
    wall.setEnabled(true);
    // The wall's highest edge on screen is its top far one, 1.65 in front of the eye.
    const float tan30 = std::tan(30 * kDeg2Rad), farDepth = 1.65f;
    auto topAtPixels = [&](float py) {
        const float ndc = -1 + 2 * py / static_cast<float>(kHeight);
        return ndc * tan30 * farDepth;
    };
    struct Place {
        const char* name;
        float pixels;  // where its top edge shows, up from the picture's bottom edge
        bool drawn;
    };
    const Place places[] = {{"below the view", -3, false},
                            {"a fifth of a pixel in", 0.2f, false},
                            {"raised into the view", 6, true}};
    for (const Place& p : places) {
        const float top = topAtPixels(p.pixels);
        wall.transform().setPosition({0, top - 0.25f, -2.5f});
        ASSERT_NEAR(cam.worldToScreenPoint({0, top, -2.35f}).y, p.pixels, 0.02f) << p.name;
        const Bitmap with = render(2);
        EXPECT_EQ(renderer->stats().meshRenderers, p.drawn ? 2 : 1) << p.name;
        if (p.drawn) {
            EXPECT_FALSE(with.pixels == without.pixels) << p.name << ": the wall does not show";
        } else {
            EXPECT_EQ(renderer->stats().drawCalls, callsWithout) << p.name;
            EXPECT_TRUE(with.pixels == without.pixels) << p.name << ": it changed the picture";
        }
    }
}

// A panel of the 2D layer that is wholly opaque (here an overlay's plain rectangle, and a
// picture with opaque texels on it) hides the 3D under it: from the frame after it shows,
// the 3D picture is left unshaded there, and the window's picture is the same, pixel for
// pixel. A see-through panel hides nothing; once the panel goes, the 3D is whole again.
TEST_F(GlRender, TheThreeDimensionalPictureUnderAnOpaquePanelIsNotShaded) {
    addCamera({0, 0, -4}, {0, 0, 0}).background = Color::hex(0x102030);
    engine->createObject("Sun").addComponent<DirectionalLight>();
    addMesh(*engine, "wall", meshes::quad(8, 12), Material::create("wall", Color::hex(0x3050a0)),
            {0, 0, 2});
    addMesh(*engine, "ball", meshes::sphere(1, 32, 16),
            Material::create("ball", Color::hex(0xff8020)), {0, 0, 0});
    auto opaquePicture = Texture::create(32, 32, Color::hex(0x40c060));
    opaquePicture->filter = FilterMode::Bilinear;
    float panelAlpha = 1;
    bool panelShown = false;
    overlayDrawers(*engine).add([&](Painter2D& p) {
        if (!panelShown) return;
        p.fillRect({10, 20, 80, 120}, Color::hex(0x202040).withAlpha(panelAlpha));
        p.drawImage({30, 40, 40, 40}, opaquePicture, {0.25f, 0.25f, 0.5f, 0.5f},
                    Color::white().withAlpha(panelAlpha));
    });
    // Fragments shaded in a frame (3D, the copy into the window, 2D), and its picture.
    Bitmap picture;
    auto samples = [&] {
        renderer->requestCapture();
        GLuint n = eng::gl::samplesPassed([&] { frame(); });
        picture = renderer->takeCapture();
        return n;
    };
    render(2);
    const GLuint whole = samples();
    const Bitmap without = picture;

    panelShown = true;
    const GLuint shown = samples();  // gathered after the 3D, as every frame before
    const Bitmap first = picture;
    EXPECT_EQ(renderer->stats().hiddenBoxes, 0);
    const GLuint hidden = samples();
    EXPECT_EQ(renderer->stats().hiddenBoxes, 2);
    EXPECT_TRUE(first.pixels == picture.pixels) << "the hidden 3D changed the picture";
    // The wall and the ball cover every pixel once: under the 80 x 120 panel, nothing.
    EXPECT_EQ(shown - hidden, 80u * 120u);

    panelAlpha = 0.9f;
    render();
    EXPECT_EQ(samples(), shown) << "a see-through panel hid the 3D";
    EXPECT_EQ(renderer->stats().hiddenBoxes, 0);
    EXPECT_FALSE(picture.pixels == first.pixels);

    panelAlpha = 1;
    render(2);
    panelShown = false;
    EXPECT_EQ(samples(), whole);  // the first frame without it gathers first, hides nothing
    EXPECT_EQ(renderer->stats().hiddenBoxes, 0);
    EXPECT_TRUE(picture.pixels == without.pixels);
    EXPECT_EQ(samples(), whole);
    EXPECT_TRUE(picture.pixels == without.pixels);
}

// A sprite of wholly opaque texels and colour is drawn without blending: the same pixels
// as the blended sprite gives. One see-through texel (or a see-through colour) keeps the
// blending, so the background shows through it.
TEST_F(GlRender, OpaqueSpritesGiveTheBlendedPixelsAndSeeThroughOnesStillBlend) {
    const Color clear = Color::hex(0x102030);
    addCamera({0, 0, -4}, {0, 0, 0}).background = clear;
    engine->createObject("Sun").addComponent<DirectionalLight>();
    addMesh(*engine, "ball", meshes::sphere(0.6f, 32, 16),
            Material::create("ball", Color::hex(0xff8020)), {1.5f, -1.5f, 0});
    auto glass = Material::create("glass", Color::hex(0x80c0ff).withAlpha(0.4f));
    addMesh(*engine, "glass", meshes::quad(1.5f, 4), glass, {-1.2f, 0, -0.5f});
    Object& backdrop = engine->createObject("backdrop");
    backdrop.transform().setPosition({0, 0, 6});
    auto& sr = backdrop.addComponent<SpriteRenderer>();
    auto sky = Texture::create(16, 16, Color::hex(0x30a060));
    sky->filter = FilterMode::Point;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 3 == 0) sky->setPixel(x, y, toRgba8(Color::hex(0x6040d0)));
    sr.sprite = Sprite::fromTexture(sky);
    sr.size = {20, 20};  // past every edge of the view
    auto backgroundPixels = [&](const Bitmap& b) {
        int n = 0;
        for (Rgba8 p : b.pixels)
            if (colourDistance(p, toRgba8(clear)) < 6) ++n;
        return n;
    };

    sr.color = Color::white();  // drawn opaque
    const Bitmap opaque = render(2);
    EXPECT_EQ(backgroundPixels(opaque), 0);
    sr.color = Color::white().withAlpha(0.9999f);  // blended, with the same alpha of 255
    const Bitmap blended = render(2);
    EXPECT_TRUE(opaque.pixels == blended.pixels);

    // A see-through texel in the middle: the background shows there, not its red.
    sr.color = Color::white();
    sky->setPixel(8, 8, {250, 0, 0, 0});
    sky->markChanged();
    const Bitmap hole = render(2);
    int red = 0;
    for (Rgba8 p : hole.pixels)
        if (p.r > 200 && p.g < 40 && p.b < 40) ++red;
    EXPECT_EQ(red, 0) << "a see-through texel was drawn opaque";
    EXPECT_GT(backgroundPixels(hole), 20);
}

TEST_F(GlRender, OverlayDrawersPaintRectanglesAndTextOverTheScene) {
    addCamera({0, 0, -3}, {0, 0, 0}).background = Color::black();
    int banner = overlayDrawers(*engine).add([](Painter2D& p) {
        ScreenSize s = p.size();
        p.fillRect({0, static_cast<float>(s.height) - 20, static_cast<float>(s.width), 20},
                   Color{0, 1, 0});
        TextStyle st;
        st.size = 28;
        st.hAlign = HAlign::Center;
        st.vAlign = VAlign::Middle;
        st.weight = FontWeight::Bold;
        p.drawText("AD", {0, 40, static_cast<float>(s.width), 60}, st);
    });
    Bitmap img = render();
    Rgba8 top = img.at(kWidth / 2, kHeight - 10);
    EXPECT_GT(top.g, 200);
    EXPECT_LT(top.r, 50);
    int lit = 0;
    for (int y = 40; y < 100; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit += img.at(x, y).r > 128;
    EXPECT_GT(lit, 40) << "no text was drawn (fonts: " << renderer->fonts().error() << ")";

    overlayDrawers(*engine).remove(banner);
    Bitmap after = render();
    EXPECT_LT(after.at(kWidth / 2, kHeight - 10).g, 50);
}

}  // namespace
