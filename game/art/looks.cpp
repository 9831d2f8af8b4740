/*
 * Fills the resource store with factories instead of finished pictures: registering only stores
 * names and lambdas, and a lookup by path runs the matching one. Factories can call on each other
 * through the store, so a floor material finds its pattern texture and a ball picture finds its
 * ball's material by path. They hold plain pointers into the ball and court tables, so those
 * tables must stay in place as long as the entries can still run.
 */
#include "game/art/looks.hpp"

#include <string>

#include "engine/render/sprite.hpp"
#include "game/art/backdrops.hpp"
#include "game/art/ball_icon.hpp"
#include "game/art/ball_texture.hpp"
#include "game/art/court_looks.hpp"
#include "game/art/floor_textures.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/store_picture.hpp"

namespace hoop::art {

namespace {

std::string join(std::string_view prefix, std::string_view name) {
    std::string s(prefix);
    s.append(name);
    return s;
}

std::shared_ptr<eng::Material> makeFloor(eng::Resources& res, const CourtLook& court) {
    auto m = eng::Material::create(court.floorName, court.floorTint);
    // Found through the store, so courts with the same pattern ask for one texture and differ only
    // in tint and shine. The pattern must have been registered by registerLooks.
    m->mainTexture =
        res.findShared<eng::Texture>(join(kFloorTexturePrefix, floorPatternName(court.floor)));
    m->specular = court.floorSpecular;
    m->shininess = court.floorShininess;
    return m;
}

std::shared_ptr<eng::Material> makeTrim(const CourtLook& court) {
    auto m = eng::Material::create(court.trimName, court.trimColor);
    m->specular = court.trimSpecular;
    m->shininess = 32;
    return m;
}

}  // namespace

std::shared_ptr<eng::Material> makeBallMaterial(const BallLook& look) {
    auto m = eng::Material::create(look.name, eng::Color::white());  // the texture has the colour
    // Painted when first drawn or pictured: most of the twenty are never shown in a run.
    m->mainTexture = lazyCachedTexture(std::string("ball/") + look.name,
                                       {kBallTextureWidth, kBallTextureHeight, look.name,
                                        eng::FilterMode::Trilinear, eng::WrapMode::Repeat},
                                       [l = &look] { return paintBallTexture(*l); });
    m->specular = look.specular;
    m->shininess = look.shininess;
    m->rimLight = look.rimLight;
    m->emission = look.emission;
    return m;
}

void registerLooks(eng::Resources& res) {
    // The first ball's material path stands for the whole set: if it is present, nothing below is
    // added. The ball table must not be empty.
    if (res.contains(join(kBallMaterialPrefix, ballLooks()[0].name))) return;
    eng::Resources* store = &res;  // the resource store outlives its own entries

    // This list is written out by hand. A new pattern must be added here too, or makeFloor looks
    // up a path with no entry.
    for (FloorPattern pattern :
         {FloorPattern::Planks, FloorPattern::Asphalt, FloorPattern::Sand, FloorPattern::Tiles,
          FloorPattern::Turf, FloorPattern::Ice, FloorPattern::Metal})
        res.addLazy(join(kFloorTexturePrefix, floorPatternName(pattern)), [pattern] {
            return lazyCachedTexture(
                std::string("floor/") + floorPatternName(pattern),
                {kFloorTextureSize, kFloorTextureSize, floorPatternName(pattern),
                 eng::FilterMode::Trilinear, eng::WrapMode::Repeat},
                [pattern] { return paintFloorTexture(pattern); });
        });

    for (const BallLook& look : ballLooks()) {
        const BallLook* l = &look;
        std::string materialPath = join(kBallMaterialPrefix, look.name);
        res.addLazy(materialPath, [l] { return makeBallMaterial(*l); });
        res.addLazy(join(kBallPicturePrefix, look.name),
                    [store, materialPath, l]() -> std::shared_ptr<eng::Resource> {
                        // Looked up when the picture is wanted, so the picture shows the same
                        // material the store hands out. The path is captured by value because the
                        // loop's string is gone by then.
                        auto material = store->findShared<eng::Material>(materialPath);
                        if (!material) return nullptr;
                        return storePictureSprite(*material, *l);
                    });
    }

    for (const CourtLook& court : courtLooks()) {
        const CourtLook* c = &court;
        // Floors and trims share one prefix, so their names must differ from each other across all
        // courts.
        res.addLazy(join(kGroundMaterialPrefix, court.floorName),
                    [store, c] { return makeFloor(*store, *c); });
        res.addLazy(join(kGroundMaterialPrefix, court.trimName), [c] { return makeTrim(*c); });
        res.addLazy(join(kGroundSpritePrefix, court.backdropName),
                    [c] { return makeBackdropSprite(*c); });
    }
}

void registerLooks(eng::Engine& engine) {
    registerLooks(engine.resources());
}

std::vector<std::shared_ptr<eng::Material>> makeBallMaterials(eng::Resources& res) {
    registerLooks(res);
    std::vector<std::shared_ptr<eng::Material>> materials;
    materials.reserve(ballLooks().size());
    for (const BallLook& look : ballLooks())
        materials.push_back(res.findShared<eng::Material>(join(kBallMaterialPrefix, look.name)));
    return materials;
}

}  // namespace hoop::art
