// The placeholders of the ImGui windows: one kvn_widget_imgui_dummy per
// window name, made the first time the window is drawn visible and kept
// until imgui_shutdown empties imgui_placeholder_widgets().
//
// Called by imgui_render_draw_data; GUI thread only, with the shared GL
// context current on the main canvas.
#pragma once
#include <string>

#include <imgui.h>

struct ImGuiWindow;

// Draws the window's placeholder (made first when the name has none) over
// the window's rectangle at z = depth, in an orthographic projection over
// the display (y down, origin at the main canvas's top-left corner). The
// placeholder records the rectangle for the widget hit test and draws no
// pixel. The registry's active widget stays what it was.
void imgui_draw_placeholder(const std::string& window_name, const ImGuiWindow& window, ImVec2 display_size,
                            float depth);
