#pragma once
// Gives the store's items their pictures ("Ball/<image>") once the store is open, without
// a long first frame: a picture already painted in this process goes on at once, the
// others are painted `perFrame` at a time in the order they were asked for (the first
// page's first). A name with no picture shows ball 1's instead, with one warning.
// When the store closes (this component goes with its scene) the pictures go too, from
// memory and from the GPU; the next visit paints them again.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/image.hpp"

namespace hoop {

class StorePictures : public eng::Component {
public:
    int perFrame = 2;
    // The picture shown for a name without one.
    std::string fallbackImage = "ball_classic";

    // Sets `target`'s override picture now or in a coming frame.
    void request(eng::Image& target, std::string_view image);
    bool pending() const { return !queue_.empty(); }
    // Paints every waiting picture now.
    void finishAll();

    void Update() override;
    void OnDestroy() override;

private:
    struct Job {
        eng::Ref<eng::Image> target;
        std::string path;
    };
    void give(const Job& job);

    std::deque<Job> queue_;
    std::vector<std::string> given_;
    bool warned_ = false;
};

}  // namespace hoop
