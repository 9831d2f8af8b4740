#pragma once
// Puts the configuration service on the persistent object, as the start-up scene does
// and as tests and other scene builders reuse it.
namespace eng {
class Object;
}

namespace hoop {

class TalGameConfig;

// Registers the generated looks with the engine's resources (once), adds a TalGameConfig
// to `persistent` and fills its ballMaterials with the twenty ball materials. The
// service's Awake (tables, AddBall(1)) runs as the engine's lifecycle says: at once on an
// active object, or when a scene build or the object's first activation ends.
TalGameConfig& addGameConfig(eng::Object& persistent);

}  // namespace hoop
