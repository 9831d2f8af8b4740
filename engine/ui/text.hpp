#pragma once
// A text label. Plain data for the renderer: the font is only a name here (the text
// renderer maps it to a face), sizes are in reference pixels.
#include <cstdint>
#include <string>

#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_types.hpp"

namespace eng {

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldItalic };
enum class HorizontalOverflow : std::uint8_t { Wrap, Overflow };
enum class VerticalOverflow : std::uint8_t { Truncate, Overflow };

class Text : public Graphic {
public:
    std::string text;
    std::string font = "default";
    int fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = false;
    // Best fit: the renderer picks the largest size in minSize..maxSize that fits the
    // rectangle, instead of fontSize.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
};

}  // namespace eng
