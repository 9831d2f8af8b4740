#pragma once
// Generated pictures are pure functions of their look, so one process paints each once
// and every engine of the run (each test builds its own) shares the pixels. Main thread
// only, like all resource access.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/texture.hpp"

namespace hoop::art {

inline std::shared_ptr<eng::Texture> cachedTexture(
    const std::string& key, const std::function<std::shared_ptr<eng::Texture>()>& paint) {
    static std::map<std::string, std::shared_ptr<eng::Texture>> painted;
    auto it = painted.find(key);
    if (it != painted.end()) return it->second;
    auto texture = paint();
    painted.emplace(key, texture);
    return texture;
}

}  // namespace hoop::art
