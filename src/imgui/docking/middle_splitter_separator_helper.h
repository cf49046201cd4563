// Draws a splitter for this frame and moves its fraction while the user
// drags it.
//
// GUI thread only, inside an ImGui frame, outside every window.
#pragma once
#include "foundation/math/kvn_rect.h"
#include "imgui/docking/kvn_imgui_splitter.h"

// Divides rect (ImGui screen pixels, y down) at fraction (0..1, share of the
// width left of the line; in/out). The fraction is clamped so that neither
// part is narrower than the splitter's minimum side. While the splitter is
// thin it is a 6-pixel window on the line; once the pointer is within 3
// pixels of the line over that window it widens, in the next frame, over the
// whole rectangle and lets the user drag the border of two columns, whose
// first column's width becomes the fraction. Call once per frame, before the
// windows that the fraction places.
void middle_splitter_separator_helper(kvn_imgui_splitter& splitter, float& fraction, const kvn_rect& rect);
