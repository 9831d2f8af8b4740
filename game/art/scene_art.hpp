#pragma once
// Dresses the scenes' objects: meshes, materials, the light, the backdrop's placement.
// The scene builders make the objects and their physics; these give them their looks,
// so the two can change independently.
#include <array>
#include <memory>
#include <vector>

namespace eng {
class Engine;
class Object;
class MeshDetail;
class Texture;
}  // namespace eng

namespace hoop::art {

// The game scene's objects that have a look. Any pointer may be null.
struct GameSceneParts {
    eng::Object* floor = nullptr;     // the ramp; its MeshRenderer takes the two ground materials
    std::vector<eng::Object*> walls;  // wall_front, wall_left, wall_right, wall_top, ceiling
    eng::Object* basket = nullptr;    // the sliding basket (origin: the ring's centre)
    eng::Object* ring = nullptr;
    eng::Object* board = nullptr;
    eng::Object* pole = nullptr;
    eng::Object* net = nullptr;       // carries the cloth (its mesh) and a MeshRenderer
    eng::Object* backdrop = nullptr;  // a SpriteRenderer; its sprite follows the ball in use
    eng::Object* camera = nullptr;
};

// Adds meshes, materials and the light to the game scene (called at the end of its build).
void dressGameScene(eng::Engine& engine, const GameSceneParts& parts);
// The ball's detail levels: longitude segments of its UV spheres, most first (each with
// half as many latitude segments). 40 x 20 is 1 520 triangles, 32 x 16 (the ball in the
// hand) 960, 12 x 6 is 120; the renderer takes the coarsest one whose outline strays by at
// most half a pixel.
inline constexpr std::array<int, 5> kBallDetailSegments = {40, 32, 24, 16, 12};

// The ball's levels (kBallDetailSegments) at this radius, wrapped the way the ball's
// painter lays out its picture (ball_texture.hpp: u turns from +z toward +x), so each
// point of the ball shows the colour painted for it, as the ball's icon does.
std::shared_ptr<eng::MeshDetail> makeBallDetail(float radius);

// Gives a ball of this radius its mesh and detail levels (its material is the ball in
// use, set when the ball starts).
void dressBall(eng::Object& ball, float radius);

// The court's own pictures (the backboard, the net), for painting them ahead on workers
// so the game scene's first frame does not wait for them (see paint_cache.hpp).
std::vector<std::shared_ptr<eng::Texture>> courtPictures();

}  // namespace hoop::art
