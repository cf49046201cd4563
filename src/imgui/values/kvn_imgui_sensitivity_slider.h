// The audio analyzer's vertical channel slider: a value (0..1) dragged over
// the whole box, a threshold (0..1) dragged by a handle in its right half,
// and the current level shown as an amber fill from the bottom. GUI thread,
// inside an ImGui window.
#pragma once
#include <imgui.h>

// Edits *value and *threshold; true only when the value changed in this
// frame (a dragged threshold is written but not reported).
bool kvn_imgui_sensitivity_slider(const char* label, const ImVec2& size, float* value, float* threshold, float level);
