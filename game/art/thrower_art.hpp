#pragma once
// The thrower's looks: a low-poly figure in the game's palette (a red jersey with a white
// trim, navy shorts, warm skin, dark hair and white shoes), drawn as plain faceted parts
// on the joints the scene's rig animates.
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace hoop::art {

// The rig's parts that get a look; each is the joint a part hangs from.
struct ThrowerParts {
    eng::Object* hips = nullptr;
    eng::Object* legL = nullptr;
    eng::Object* legR = nullptr;
    eng::Object* torso = nullptr;
    eng::Object* head = nullptr;
    eng::Object* upperArmL = nullptr;  // shoulders: the upper arm hangs from here
    eng::Object* upperArmR = nullptr;
    eng::Object* forearmL = nullptr;  // elbows
    eng::Object* forearmR = nullptr;
    eng::Object* handL = nullptr;
    eng::Object* handR = nullptr;
};

// Proportions the rig and the looks share (units from the feet, the figure facing +z).
namespace thrower {
inline constexpr float kHipHeight = 0.62f;
inline constexpr float kShoulderHeight = 0.42f;  // above the hips
inline constexpr float kShoulderHalfWidth = 0.21f;
inline constexpr float kUpperArm = 0.27f;
inline constexpr float kForearm = 0.26f;
inline constexpr float kNeck = 0.55f;  // head centre above the hips
}  // namespace thrower

void dressThrower(eng::Engine& engine, const ThrowerParts& parts);

}  // namespace hoop::art
