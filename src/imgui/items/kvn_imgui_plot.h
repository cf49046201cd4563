// The value plot with a filled area under its curve (the audio analyzer's
// graph). GUI thread, inside an ImGui window.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

// Reads the value at an index; data is the caller's pointer.
using kvn_imgui_plot_getter = float (*)(void* data, int index);

// Plots values_count values, read cyclically from values_offset, between
// scale_min (bottom) and scale_max (top), without automatic scaling. The
// area between the curve and the line of the value 0 is filled. A frame
// width of 0 takes the item width, a height of 0 one text line plus the
// frame padding. plot_type is not used. overlay_text may be null.
void kvn_imgui_plot(ImGuiPlotType plot_type, const char* label, kvn_imgui_plot_getter values_getter, void* data,
                    int values_count, int values_offset, const char* overlay_text, float scale_min, float scale_max,
                    ImVec2 frame_size);
