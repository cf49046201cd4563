// Draws the main window's ImGui output into the main canvas with the fixed-
// function pipeline, and draws one placeholder widget over every visible
// ImGui window so that the widget hit test sees the windows and their order.
//
// GUI thread only, with the shared GL context current on the main canvas.
#pragma once
#include <map>
#include <memory>
#include <string>

struct ImDrawData;
class kvn_widget_imgui_dummy;

void imgui_render_draw_data(ImDrawData* draw_data);

// ImGui window name -> its placeholder; made on first sight of a visible
// window, emptied only by imgui_shutdown.
std::map<std::string, std::shared_ptr<kvn_widget_imgui_dummy>>& imgui_placeholder_widgets();
