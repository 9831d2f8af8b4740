#pragma once
// The first-throw hint's pictures, painted in code in the interface's style: a hand (a
// white glyph with an outline, a soft shadow and an orange cuff, its index finger up),
// the ripple of a press (a yellow ring) and the trail of a flick (a yellow stroke that
// fades toward its foot). One small texture, painted the first time it is drawn (a
// headless run paints nothing), shared by the process.
#include <memory>

#include "engine/core/math.hpp"
#include "engine/render/sprite.hpp"

namespace hoop::art {

struct HintArt {
    std::shared_ptr<eng::Texture> texture;
    std::shared_ptr<eng::Sprite> hand;   // square; the fingertip at kHandFingertip
    std::shared_ptr<eng::Sprite> ring;   // square
    std::shared_ptr<eng::Sprite> trail;  // 1 : 4, upright; opaque at its top
};

// Where the tip of the hand's index finger is, as a fraction of its picture (from the
// bottom-left): the pivot to place the hand by.
inline constexpr eng::Vec2 kHandFingertip{0.42f, 0.95f};

const HintArt& hintArt();

// The texture's pixels (for `hooprush art` and tests).
std::shared_ptr<eng::Texture> paintHintTexture();

}  // namespace hoop::art
