#pragma once
// A material is data: a colour (with alpha), an optional texture, and the parameters of
// the one lighting model the renderer has (a directional light, ambient, a specular
// highlight). Materials are shared by pointer: changing one changes everything that
// draws with it, which is what a per-picture fade needs its own copy for (clone()).
#include <memory>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class BlendMode : std::uint8_t { Opaque, Transparent, Additive };

class Material : public Resource {
public:
    Material() = default;
    explicit Material(std::string n, Color c = Color::white()) : name(std::move(n)), color(c) {}
    static std::shared_ptr<Material> create(std::string name, Color c = Color::white()) {
        return std::make_shared<Material>(std::move(name), c);
    }
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
    float specular = 0.25f;   // strength of the highlight, 0..1
    float shininess = 24.0f;  // highlight exponent
    Color emission = Color::black();
    float rimLight = 0.0f;     // soft edge light, for balls that should pop off the court
    bool unlit = false;        // colour x texture only (pictures, UI)
    bool doubleSided = false;  // drawn from both sides (the net's cloth sheet)
    BlendMode blend = BlendMode::Opaque;

    // Transparent whenever the blend says so or the colour is see-through, so a fade to
    // alpha 0 needs no other setting.
    bool isTransparent() const { return blend != BlendMode::Opaque || color.a < 0.999f; }
};

}  // namespace eng
