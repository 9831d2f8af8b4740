#pragma once
// The scale the interface's own pictures (the interface atlas, the start menu's art) are
// painted at. They are laid out for the 1080 x 1920 reference; a window that shows the
// interface at half that (540 x 960) would sample them through mipmaps, paying for four
// times the texels and a mip chain. Painted at the scale they are shown at, they need
// neither, and every edge is as crisp as one painted large and shrunk.
//
//   art::setInterfaceDrawScale(0.5f);         // before the first picture is painted
//   art::InterfacePictureScale s = art::interfacePictureScale();   // {0.5, exact}
//
// Scales are powers of two (1, 1/2, 1/4): the pictures' cells then land on whole texels.
// The scale painted at is the smallest of them that is not below the scale shown at, so a
// picture is never magnified; when the two differ (a 600 x 1067 window), the picture
// keeps its mipmaps for the rest of the way. Until a scale is set (tests, tools, the
// browser build) pictures are painted at the reference size with mipmaps, as shown at
// any size. A scale set again later (a window whose drawable is not its size) applies to
// pictures made from then on; each scale's pictures are kept apart.
#include <string>

namespace hoop::art {

struct InterfacePictureScale {
    float paint = 1.0f;  // texels per reference pixel
    bool exact = false;  // shown at that scale: no mipmaps needed
};

// Screen pixels per reference pixel of the interface (the canvas's scale factor);
// anything not positive or not finite forgets the scale.
void setInterfaceDrawScale(float drawn);
InterfacePictureScale interfacePictureScale();

// The name a picture of this scale is cached and kept on disk under: `base` at the
// reference size with mipmaps, else `base` with the scale after it ("_UI/Atlas@0.50").
std::string pictureKey(const char* base, const InterfacePictureScale& scale);

// The canvas's scale factor for a screen: sqrt((w / 1080) * (h / 1920)).
float interfaceDrawScaleFor(int width, int height);

}  // namespace hoop::art
