// Which widget owns an ImGui window: ImGui knows its windows by name only,
// so panels and widgets that draw inside ImGui windows bind the window's
// name to themselves. Commands from outside ImGui (cut, copy, paste, file
// drops, the playlist's keys) ask for the widget under the mouse.
//
// GUI thread only.
#pragma once
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_widget;
struct ImGuiWindow;

void imgui_bind_window(const std::string& window_name, const kvn_widget& widget);
// Binds the ImGui window being drawn (its full name); nothing when none is.
void imgui_bind_current_window(const kvn_widget& widget);
void imgui_unbind_widget(const kvn_widget& widget);
void imgui_unbind_window(const std::string& window_name);
// Drops the names of windows ImGui does not know (after each Render).
void imgui_prune_window_bindings();

// The widget bound to the ImGui window under the mouse; empty when none.
kvn_wptr<kvn_widget> imgui_widget_under_mouse();
// The widget bound to this window's name; empty when none.
kvn_wptr<kvn_widget> imgui_window_widget(const ImGuiWindow& window);
