#pragma once
// The engine's retained-mode UI, in one include.
//
// Everything is plain data on components, testable without a window; the renderer
// draws canvases from it later.
//
//   canvas.hpp           screen-overlay canvas, scaled from 1080 x 1920 to the screen
//   rect_transform.hpp   rectangles laid out against their parent's (anchors, pivot,
//                        anchoredPosition, sizeDelta; the Transform's local position is
//                        the truth)
//   graphic.hpp          colour, material, raycast target; RectMask clipping
//   image.hpp, text.hpp  pictures (simple, nine-slice, filled) and labels
//   selectable.hpp       interactable state and tint; button.hpp, slider.hpp,
//                        toggle.hpp (Toggle, ToggleGroup)
//   scroll_rect.hpp      drag-to-scroll with elasticity and inertia
//   layout_group.hpp     rows, grids, content size fitter
//   event_trigger.hpp    every pointer event of an object, for game code
//   ui_event_system.hpp  routing of the pointer (an eng::System)
//   ui_tweens.hpp        tweens of rectangles and colours
//   ui_builder.hpp       building UI from code
#include "engine/core/listeners.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_trigger.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_builder.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_tweens.hpp"
