// The platform backend of the ImGui context over the toolkit
// ("imgui_impl_wxwidgets_vvv"): input, time, cursors and clipboard for the
// main canvas. ImGui's display covers the main canvas only: its origin is the
// canvas's top-left corner and its units are canvas pixels times the
// content scale. ImGui windows stay inside the main canvas; nothing is ever
// detached into a window of its own.
//
// GUI thread only.
#pragma once
#include <optional>

#include "imgui/backend/kvn_imgui_toolkit_input.h"

class kvn_config;
class wxWindow;

// Called by the ImGui context (imgui_init, the frame begin, imgui_shutdown).
// The input update reads the global state through read_input.
void imgui_wx_backend_init(wxWindow* main_canvas, t_imgui_toolkit_input_reader read_input = imgui_read_toolkit_input);
// The time first: a double click's input counts from this frame's time.
void imgui_wx_backend_update_time();
void imgui_wx_backend_update_input(bool mouse_over_imgui);
void imgui_wx_backend_shutdown();

// One wheel step of the main canvas (vertical +1 or -1; horizontal is
// ignored). Steps of one frame add up; reversed by the reverse-wheel setting
// of config.
void imgui_add_mouse_wheel(kvn_config& config, float horizontal, float vertical);

// Records a toolkit key code as held or released in ImGui's key table at the
// next frame that can take it (kvn_imgui_input_queue). Only codes inside
// ImGui's table are recorded; nothing happens without the backend.
void imgui_record_key(int key_code, bool down);
// Records a press or release of an ImGui mouse button (0 left, 1 right,
// 2 middle) the same way. A frame's button is held while the toolkit's
// global state holds it or a press taken in that frame does. With the
// pointer and modifiers of the event (at), the frame that takes it sees
// them in place of the global ones.
void imgui_record_mouse_button(int button, bool down, const std::optional<t_imgui_toolkit_input>& at = std::nullopt);
// Records the second press of a toolkit double click the same way: ImGui
// sees a double click however long its frames took (the toolkit measures
// the clicks by the display's own times).
void imgui_record_mouse_double_click(int button, const std::optional<t_imgui_toolkit_input>& at = std::nullopt);
// Files dropped from another program: ImGui's pointer moves to the drop
// point (main canvas client coordinates, y down; times the content scale)
// until the next frame reads the toolkit's pointer again, and the window
// under it is looked for anew, so that what the drop hands on lands where
// the files fell. Nothing without an ImGui context.
void imgui_place_pointer_at(int client_x, int client_y);
// Queues a typed character (one UTF-16 code unit) behind the key events;
// false without the backend.
bool imgui_queue_character(unsigned int code_unit);

// No ImGui window is ever detached here: never active, nothing to show or
// hide.
bool imgui_platform_window_active();
void imgui_platform_windows_toggle(bool hide);

// The clipboard functions installed in ImGui's IO.
const char* imgui_wx_get_clipboard_text(void* user_data);
void imgui_wx_set_clipboard_text(void* user_data, const char* text);
