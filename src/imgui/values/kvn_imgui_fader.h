// The audio fader: a vertical, logarithmic slider with a dB scale on its
// left and, when a level is given, a level meter with a clip box on its
// right. Built on ImGui's internal item API like the value sliders
// (kvn_imgui_value_sliders.h). Numbers show in the "C" locale.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

// Drawing unit of the fader: the frame height / 18.
// size: the slider's own size; the scale column (16 units) lies left of it
// and the meter (6 units, only for a level >= 0) right of it.
// level: the meter's level (1.0 = full scale; negative: no meter).
// peak_hold: the caller's peak value, or null; while a meter is drawn with a
// level other than 0 it follows the level up and decays by 0.004 a frame,
// and a level of 1.0 or more sets it to 1.1 (the clip box stays red until it
// decays below 1.025, then fades out while the yellow peak line fades in).
// format: not used (the behaviour prints with "%.3f").
// Returns true when the value changed: a change counts once the left button
// has been dragged 0.1 pixel or held 0.1 second.
bool kvn_imgui_fader(const char* label, const ImVec2& size, float* value, float level, float* peak_hold, float minimum,
                     float maximum, const char* format);

// Colours of the meter (ImGui's ABGR).
inline constexpr ImU32 kvn_fader_meter_background = 0xFF141414;
inline constexpr ImU32 kvn_fader_level_colour = 0xFFFFFF00;
inline constexpr ImU32 kvn_fader_clip_colour = 0xFF0000FF;
