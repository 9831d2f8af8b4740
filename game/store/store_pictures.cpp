/*
 * Hands pictures to images and spreads the painting over frames. A request settles the path, then
 * either calls give at once or queues a job for Update or finishAll, oldest first. Each path given
 * is kept in given_ so that OnDestroy can unload it.
 */
#include "game/store/store_pictures.hpp"

#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/looks.hpp"
#include "game/art/store_picture.hpp"

namespace hoop {

namespace {

const art::BallLook* lookNamed(std::string_view name) {
    for (const art::BallLook& look : art::ballLooks())
        if (name == look.name) return &look;
    return nullptr;
}

std::string picturePath(std::string_view image) {
    std::string path(art::kBallPicturePrefix);
    path.append(image);
    return path;
}

}  // namespace

void StorePictures::request(eng::Image& target, std::string_view image) {
    eng::Resources& res = engine().resources();
    std::string path = picturePath(image);
    if (!res.contains(path)) {
        if (!warned_)
            eng::log::warningf("store: no picture \"%.*s\"; showing \"%s\" instead",
                               static_cast<int>(image.size()), image.data(), fallbackImage.c_str());
        warned_ = true;
        // The name is replaced along with the path, so the look found below belongs to the picture
        // that will be shown.
        image = fallbackImage;
        path = picturePath(image);
    }
    const art::BallLook* look = lookNamed(image);
    Job job{eng::Ref<eng::Image>(&target), std::move(path)};
    if (!look || art::storePicturePainted(*look))
        give(job);
    else
        queue_.push_back(std::move(job));
}

void StorePictures::give(const Job& job) {
    auto sprite = engine().resources().findShared<eng::Sprite>(job.path);
    // The image may have gone while its job waited; the path is still recorded below, so the
    // picture is unloaded with the others.
    if (eng::Image* image = job.target.get()) image->overrideSprite = std::move(sprite);
    given_.push_back(job.path);
}

void StorePictures::OnDestroy() {
    // Twenty pictures, a few MiB on the GPU, that nothing outside the store shows.
    eng::Resources& res = engine().resources();
    for (const std::string& path : given_)
        res.unload(path);
    given_.clear();
    art::forgetStorePictures();
}

void StorePictures::finishAll() {
    while (!queue_.empty()) {
        give(queue_.front());
        queue_.pop_front();
    }
}

void StorePictures::Update() {
    // At two per frame, twenty waiting pictures take ten updates.
    for (int i = 0; i < perFrame && !queue_.empty(); ++i) {
        give(queue_.front());
        queue_.pop_front();
    }
}

}  // namespace hoop
