// Cut, copy and paste of the main frame (Ctrl+X, Ctrl+C, Ctrl+V over the
// main canvas, and the playlist cells' context menu). The target is the
// widget bound to the ImGui window under the mouse when there is one,
// otherwise the widget registry's last pressed widget.
//
//   cut, copy  an ImGui target runs its own cut or copy hook; otherwise the
//              last pressed widget first becomes the registry's copied
//              widget (the source of a later paste), then runs its hook.
//   paste      the target pastes; nothing happens without a target.
//
// Threads: GUI thread only. Nothing happens without a widget registry.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_widget;
class kvn_widgetregistry;

enum class kvn_clipboard_command { cut, copy, paste };

// registry: the program's widget registry (null: none); imgui_target: the
// widget bound to the ImGui window under the mouse
// (imgui_widget_under_mouse), empty when none.
void kvn_run_clipboard_command(kvn_widgetregistry* registry, kvn_clipboard_command command,
                               const kvn_wptr<kvn_widget>& imgui_target);
