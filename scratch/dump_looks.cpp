/*
 * Paints six chosen backdrops and three floor patterns and writes each picture under /tmp as a PNG
 * named after it.
 */
#include <cstdio>
#include <string>

#include "engine/render/gl/png_writer.hpp"
#include "game/art/backdrops.hpp"
#include "game/art/court_looks.hpp"
#include "game/art/floor_textures.hpp"
using namespace hoop::art;
int main() {
    auto& looks = courtLooks();
    // Direct indexes into courtLooks(): 16 needs at least 17 looks. Two looks sharing a
    // backdropName would share one path.
    for (int i : {0, 2, 7, 14, 16, 5}) {
        auto t = paintBackdrop(looks[i]);
        eng::render::writePng(std::string("/tmp/bd_") + looks[i].backdropName + ".png", t->width(),
                              t->height(), t->pixels());
    }
    for (auto p : {FloorPattern::Planks, FloorPattern::Tiles, FloorPattern::Asphalt}) {
        auto t = paintFloorTexture(p);
        eng::render::writePng(std::string("/tmp/floor_") + floorPatternName(p) + ".png", t->width(),
                              t->height(), t->pixels());
    }
}
