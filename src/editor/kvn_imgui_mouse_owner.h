// Whether a mouse event of the main canvas belongs to ImGui rather than to
// the widgets: the pointer is over one of ImGui's windows or one of its
// items is active, and at the same time ImGui wants the mouse or a widget
// holds it (the active widget of registry; null: none). False while no
// ImGui context exists.
//
// Threads: GUI thread only.
#pragma once

class kvn_widgetregistry;

bool kvn_imgui_owns_mouse(const kvn_widgetregistry* registry);
