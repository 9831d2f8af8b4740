#include "game/art/store_picture.hpp"

#include <cmath>
#include <map>
#include <tuple>

#include "game/art/backdrops.hpp"
#include "game/art/ball_icon.hpp"
#include "game/art/palette.hpp"
#include "game/art/picture_scale.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Vec2;

// Painted pictures by look id, size and filter, for the whole process (main thread only).
using PictureKey = std::tuple<int, int, bool>;
std::map<PictureKey, std::shared_ptr<eng::Texture>>& painted() {
    static std::map<PictureKey, std::shared_ptr<eng::Texture>> pictures;
    return pictures;
}

// Straight-alpha `top` over `bottom`.
Color over(Color bottom, Color top) {
    Color c = eng::lerp(bottom, top, top.a);
    c.a = top.a + bottom.a * (1 - top.a);
    return c;
}

}  // namespace

std::shared_ptr<eng::Texture> paintStorePicture(const eng::Material& ballMaterial,
                                                const CourtLook& court, int size) {
    const float s = static_cast<float>(size);
    // Edges and the rim are as wide, in texels, at every size.
    const float k = s / static_cast<float>(kStorePictureSize);
    // The court behind: the backdrop squeezed into the card, its lower third the floor.
    // At the reference size's half whatever the card's size: its small lights stay.
    auto backdrop = paintBackdrop(court, kStorePictureSize / 2, kStorePictureSize / 2);
    auto ball = renderBallIcon(ballMaterial, size * 5 / 8);
    auto card = eng::Texture::create(size, size, Color::clear());
    card->name = ballMaterial.name + "_store";
    card->filter = eng::FilterMode::Trilinear;

    const float floorTop = s * 0.34f;  // rows are bottom-up
    const float trim = s * 0.035f;
    const float radius = s * 0.12f;
    const Vec2 centre{s * 0.5f, s * 0.5f};
    const Vec2 half{s * 0.5f - 2 * k, s * 0.5f - 2 * k};
    const float ballSize = static_cast<float>(ball->width());
    const Vec2 ballOrigin{(s - ballSize) * 0.5f, floorTop - ballSize * 0.3f};
    const Vec2 shadowCentre{s * 0.5f, floorTop - ballSize * 0.22f};

    auto& out = card->mutablePixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float edge = sdf::roundedBox(q, centre, half, radius) / k;  // reference pixels
            float coverage = eng::clamp01(0.5f - edge * k);
            if (coverage <= 0) continue;
            Color c;
            if (q.y >= floorTop + trim) {
                c = backdrop->sample(q.x / s, (q.y - floorTop) / (s - floorTop));
            } else if (q.y >= floorTop) {
                c = court.trimColor;
            } else {
                // The floor, darker toward the viewer, as under the court's lights.
                float depth = q.y / floorTop;
                c = court.floorTint * (0.62f + 0.38f * depth);
                c.a = 1;
                // The ball's soft shadow on the floor.
                Vec2 d = q - shadowCentre;
                float r = std::sqrt(d.x * d.x / 1.0f + d.y * d.y * 9.0f) / (ballSize * 0.42f);
                c = over(c, palette::kUiOutline.withAlpha(0.45f * eng::clamp01(1 - r)));
            }
            // The ball in front.
            int bx = static_cast<int>(std::floor(q.x - ballOrigin.x));
            int by = static_cast<int>(std::floor(q.y - ballOrigin.y));
            if (bx >= 0 && by >= 0 && bx < ball->width() && by < ball->height())
                c = over(c, eng::toColor(ball->pixel(bx, by)));
            // A thin light rim, as the interface's cards have.
            float rim = eng::clamp01(1 - std::fabs(edge + 2.5f) / 1.5f);
            c = eng::lerp(c, palette::kUiHighlight, 0.6f * rim);
            c.a = coverage;
            out[static_cast<size_t>(y * size + x)] = eng::toRgba8(c);
        }
    card->markChanged();
    return card;
}

std::shared_ptr<eng::Sprite> storePictureSprite(const eng::Material& ballMaterial,
                                                const BallLook& look) {
    const CourtLook& court = courtLooks()[static_cast<size_t>(look.id - 1)];
    // Painted for the size the store shows it at (picture_scale.hpp), each scale apart.
    const InterfacePictureScale scale = interfacePictureScale();
    const int size = static_cast<int>(std::lround(kStorePictureSize * scale.paint));
    auto& texture = painted()[{look.id, size, scale.exact}];
    if (!texture) {
        texture = paintStorePicture(ballMaterial, court, size);
        texture->texelScale = static_cast<float>(size) / kStorePictureSize;
        if (scale.exact) texture->filter = eng::FilterMode::Bilinear;
        // A picture of fixed looks: once the GPU holds it, it can go and be painted again.
        texture->setRepaint(
            [material = ballMaterial, court, size](std::vector<eng::Rgba8>& pixels, int w, int h) {
                auto again = paintStorePicture(material, court, size);
                if (again->width() == w && again->height() == h)
                    pixels = std::move(again->mutablePixels());
            });
        // The ball's own pixels were read for the picture only (unless the ball is in play,
        // when the GPU has them already).
        if (ballMaterial.mainTexture) ballMaterial.mainTexture->dropPixels();
    }
    auto sprite = eng::Sprite::fromTexture(texture);
    sprite->name = look.name;
    return sprite;
}

bool storePicturePainted(const BallLook& look) {
    for (const auto& [key, texture] : painted())
        if (std::get<0>(key) == look.id && texture) return true;
    return false;
}

void forgetStorePictures() {
    painted().clear();
}

}  // namespace hoop::art
