// The per-frame input update of the toolkit backend and the key, button,
// character and wheel events the main canvas passes on.
#include <cfloat>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include <wx/intl.h>
#include <wx/window.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_backend_data.h"

namespace {

constexpr int enter_key_code = WXK_RETURN;

// Held by the global state, or pressed by an event this frame took: a press
// and release shorter than a frame still give ImGui one frame held.
bool held_in_frame(bool globally_held, const std::optional<bool>& taken) {
    return globally_held || taken.value_or(false);
}

bool any_mouse_button_down(const ImGuiIO& io) {
    for (bool down : io.MouseDown)
        if (down) return true;
    return false;
}

// The pointer in ImGui's coordinates: from the main canvas's client origin,
// in canvas pixels times the content scale, each truncated.
ImVec2 pointer_in_imgui(const t_imgui_wx_backend_data& data, const t_imgui_toolkit_input& input) {
    wxPoint origin(0, 0);
    if (data.main_canvas) origin = data.main_canvas->ClientToScreen(wxPoint(0, 0));
    const float scale = get_content_scale();
    return ImVec2(static_cast<float>(static_cast<int>(static_cast<float>(input.pointer_x - origin.x) * scale)),
                  static_cast<float>(static_cast<int>(static_cast<float>(input.pointer_y - origin.y) * scale)));
}

// While an item is active or ImGui hovers one of its windows, an unmoved
// pointer keeps the mouse; a moved one keeps it only while the countdown
// lasts.
bool mouse_kept_by_grace(t_imgui_wx_backend_data& data, const ImVec2& pointer) {
    if (!ImGui::IsAnyItemActive() && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) return false;
    const ImVec2 current = ImGui::GetIO().MousePos;
    if (pointer.x == current.x && pointer.y == current.y) return true;
    if (data.mouse_countdown > 0) --data.mouse_countdown;
    return data.mouse_countdown > 0;
}

// ImGui pairs two clicks by its own frame times, which slow frames stretch
// beyond its double-click time (each press and release takes a frame of its
// own): a press the toolkit took as a double click counts its first click as
// made in this frame. NewFrame adds this frame's DeltaTime (set before the
// input) to ImGui's time before it pairs the clicks.
void pair_toolkit_double_clicks(ImGuiIO& io, const kvn_imgui_input_queue::t_frame_changes& taken) {
    for (std::size_t button = 0; button < taken.double_clicks.size(); ++button)
        if (taken.double_clicks[button])
            io.MouseClickedTime[button] = ImGui::GetTime() + static_cast<double>(io.DeltaTime);
}

// A rich text editor window takes the mouse away from ImGui while it exists.
bool rich_text_editor_open() { return wxWindow::FindWindowByLabel(wxGetTranslation("Rich Text Editor")) != nullptr; }

}  // namespace

void imgui_wx_backend_update_input(bool mouse_over_imgui) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    ImGuiIO& io = ImGui::GetIO();

    const bool button_was_down = any_mouse_button_down(io);
    const t_imgui_toolkit_input input = data->read_input ? data->read_input() : imgui_read_toolkit_input();

    // A click acts where and with the modifiers it was made, however late a
    // slow frame takes it: the pointer is the first waiting button event's,
    // else the global one.
    const std::optional<t_imgui_toolkit_input> press_at = data->input_queue.first_button_at();
    const ImVec2 pointer = pointer_in_imgui(*data, press_at ? *press_at : input);
    bool mouse_available = mouse_kept_by_grace(*data, pointer);
    if (mouse_over_imgui) mouse_available = true;
    if (kvn_shell::is_file_drag_over() && button_was_down) mouse_available = true;
    const ImVec2 seen = mouse_available && !rich_text_editor_open() ? pointer : ImVec2(-FLT_MAX, -FLT_MAX);

    // A press where ImGui has not seen the pointer yet (it came back with
    // the keyboard focus, or moved within the frame) waits one frame, with
    // the button events after it: ImGui first hovers what lies under the
    // pointer, or the click would go to what it hovered before.
    const bool new_place = seen.x != -FLT_MAX && (seen.x != io.MousePos.x || seen.y != io.MousePos.y);
    const bool global_press = (input.left_down && !io.MouseDown[0]) || (input.right_down && !io.MouseDown[1]) ||
                              (input.middle_down && !io.MouseDown[2]);
    const bool hold = new_place && !data->buttons_held && (data->input_queue.has_button_press() || global_press);
    data->buttons_held = hold;
    const kvn_imgui_input_queue::t_frame_changes taken = data->input_queue.take_frame(io, !hold);
    if (!hold) {
        io.MouseDown[0] = held_in_frame(input.left_down, taken.buttons[0]);
        io.MouseDown[1] = held_in_frame(input.right_down, taken.buttons[1]);
        io.MouseDown[2] = held_in_frame(input.middle_down, taken.buttons[2]);
        pair_toolkit_double_clicks(io, taken);
    }
    io.MousePos = seen;

    // The modifiers of the button event this frame took; else the queued
    // Control events' state (a quick Ctrl+A is over before the frame reads
    // the keyboard), else the keyboard's own.
    if (taken.at_button) {
        io.KeyShift = taken.at_button->shift_down;
        io.KeyAlt = taken.at_button->alt_down;
        io.KeyCtrl = taken.at_button->control_down;
    } else {
        io.KeyShift = input.shift_down;
        io.KeyAlt = input.alt_down;
        io.KeyCtrl = taken.control.value_or(input.control_down);
    }
    io.KeysDown[enter_key_code] = held_in_frame(input.enter_down, taken.enter);

    io.MouseWheel = data->wheel_accumulator;
    data->wheel_accumulator = 0.0f;
}

void imgui_add_mouse_wheel(kvn_config& config, float, float vertical) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    data->wheel_accumulator += is_mousewheel_reversed(config) ? -vertical : vertical;
}

void imgui_record_key(int key_code, bool down) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (data) data->input_queue.add_key(key_code, down);
}

void imgui_record_mouse_button(int button, bool down, const std::optional<t_imgui_toolkit_input>& at) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (data) data->input_queue.add_button(button, down, at);
}

void imgui_record_mouse_double_click(int button, const std::optional<t_imgui_toolkit_input>& at) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (data) data->input_queue.add_double_click(button, at);
}

void imgui_place_pointer_at(int client_x, int client_y) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return;
    const float scale = kvn_shell::main_frame() ? get_content_scale() : 1.0f;
    context->IO.MousePos = ImVec2(static_cast<float>(static_cast<int>(static_cast<float>(client_x) * scale)),
                                  static_cast<float>(static_cast<int>(static_cast<float>(client_y) * scale)));
    // The window hovered at the last frame may lie elsewhere.
    context->HoveredWindow = nullptr;
    context->HoveredWindowUnderMovingWindow = nullptr;
}

bool imgui_queue_character(unsigned int code_unit) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return false;
    data->input_queue.add_character(code_unit);
    return true;
}
