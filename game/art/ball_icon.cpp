#include "game/art/ball_icon.hpp"

#include <cmath>

#include "game/art/ball_texture.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Vec3;

// Object-space point seen at view-space point p: undo a 25 degree pitch and a 35 degree
// heading, so the seam crossing at +z sits a little above and right of the centre.
Vec3 toObject(Vec3 p) {
    constexpr float pitch = 25 * eng::kDeg2Rad, heading = 35 * eng::kDeg2Rad;
    float cp = std::cos(pitch), sp = std::sin(pitch), ch = std::cos(heading),
          sh = std::sin(heading);
    Vec3 a{p.x, cp * p.y - sp * p.z, sp * p.y + cp * p.z};
    return {ch * a.x - sh * a.z, a.y, sh * a.x + ch * a.z};
}

Color sampleWrapped(const eng::Texture& t, eng::Vec2 uv) {
    // Texture::sample clamps; step the longitude in by half a texel so the wrap line
    // does not bleed the far edge in.
    float half = 0.5f / static_cast<float>(t.width());
    return t.sample(eng::clampf(uv.x, half, 1 - half), uv.y);
}

}  // namespace

std::shared_ptr<eng::Texture> renderBallIcon(const eng::Material& m, int size) {
    auto icon = eng::Texture::create(size, size, Color::clear());
    icon->name = m.name + "_icon";
    icon->filter = eng::FilterMode::Bilinear;
    const Vec3 light = Vec3{-0.45f, 0.6f, -0.65f}.normalized();  // upper left, toward the viewer
    const Vec3 toViewer{0, 0, -1};
    const Vec3 halfway = (light + toViewer).normalized();
    const float radius = static_cast<float>(size) * 0.46f;
    const float centre = static_cast<float>(size) * 0.5f;

    auto& pixels = icon->mutablePixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float nx = (static_cast<float>(x) + 0.5f - centre) / radius;
            float ny = (static_cast<float>(y) + 0.5f - centre) / radius;
            float r2 = nx * nx + ny * ny;
            float coverage = eng::clamp01((1 - std::sqrt(r2)) * radius + 0.5f);
            if (coverage <= 0) continue;
            float nz = std::sqrt(std::fmax(0.0f, 1 - r2));
            Vec3 normal{nx, ny, -nz};  // the visible half faces -z, toward the viewer
            Color surface = m.color;
            if (m.mainTexture)
                surface = surface * sampleWrapped(*m.mainTexture, sphereUV(toObject(normal)));
            float diffuse = std::fmax(0.0f, eng::dot(normal, light));
            float highlight =
                m.specular * std::pow(std::fmax(0.0f, eng::dot(normal, halfway)), m.shininess);
            float rim = m.rimLight * std::pow(1 - nz, 2.0f);
            Color c = surface * (0.35f + 0.75f * diffuse) +
                      Color(highlight, highlight, highlight, 0) + Color(rim, rim, rim, 0) +
                      m.emission;
            c.a = coverage;
            pixels[static_cast<size_t>(y * size + x)] = eng::toRgba8(c);
        }
    icon->markChanged();
    return icon;
}

std::shared_ptr<eng::Sprite> makeBallIconSprite(const eng::Material& material, int size) {
    auto sprite = eng::Sprite::fromTexture(renderBallIcon(material, size));
    sprite->name = material.name;
    return sprite;
}

}  // namespace hoop::art
