// A button filled with the style's button colour: over ImGui's alpha
// checkerboard when the colour is translucent, flat otherwise. Divided child
// panes draw their handle bar with it.
//
// GUI thread only, inside an ImGui window.
#pragma once
#include <imgui.h>

// id: the item's id text; size: pixels, a 0 component becomes the frame
// height; checkerboard_step: the checkerboard's cell size. True when
// pressed; false also when the window skips its items or the item is
// clipped.
bool kvn_imgui_swatch_button(const char* id, ImVec2 size, float checkerboard_step);
