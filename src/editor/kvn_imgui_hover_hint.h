// Whether the mouse is over an ImGui panel of the main canvas: the hint the
// main canvas gives ImGui at the start of every frame (ImGui sees the mouse
// only while it holds).
//
// Called by the main canvas's frame on the GUI thread, before the frame
// empties the screen rectangles: the hit test uses those of the previous
// frame.
#pragma once

// True while ImGui sees the left button dragged beyond its drag threshold.
// Otherwise false while the main frame's menu is open (menu_open, which the
// canvas reads from its main frame; false while the frame has no menu),
// while neither the main canvas nor a detached ImGui window has the
// keyboard focus or while a modal dialog is shown; else true exactly when
// the topmost widget under the mouse is an ImGui placeholder.
bool kvn_is_mouse_over_imgui_panel(bool menu_open);
