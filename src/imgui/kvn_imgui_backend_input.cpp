// The per-frame input update of the toolkit backend and the key and wheel
// events the main canvas passes on.
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

#include <wx/intl.h>
#include <wx/window.h>

#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_imgui_backend.h"
#include "imgui/kvn_imgui_backend_data.h"
#include "imgui/kvn_imgui_toolkit_input.h"

namespace {

constexpr int enter_key_code = WXK_RETURN;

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

// A rich text editor window takes the mouse away from ImGui while it exists.
bool rich_text_editor_open() { return wxWindow::FindWindowByLabel(wxGetTranslation("Rich Text Editor")) != nullptr; }

}  // namespace

void imgui_wx_backend_update_input(bool mouse_over_imgui) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    ImGuiIO& io = ImGui::GetIO();

    const bool button_was_down = any_mouse_button_down(io);
    const t_imgui_toolkit_input input = imgui_read_toolkit_input();
    io.MouseDown[0] = input.left_down;
    io.MouseDown[1] = input.right_down;
    io.MouseDown[2] = input.middle_down;

    const ImVec2 pointer = pointer_in_imgui(*data, input);
    bool mouse_available = mouse_kept_by_grace(*data, pointer);
    if (mouse_over_imgui) mouse_available = true;
    if (kvn_shell::is_file_drag_over() && button_was_down) mouse_available = true;

    if (mouse_available && !rich_text_editor_open())
        io.MousePos = pointer;
    else
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);

    io.KeyShift = input.shift_down;
    io.KeyAlt = input.alt_down;
    io.KeyCtrl = input.control_down;
    io.KeysDown[enter_key_code] = input.enter_down;

    io.MouseWheel = data->wheel_accumulator;
    data->wheel_accumulator = 0.0f;
}

void imgui_add_mouse_wheel(float, float vertical) {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    data->wheel_accumulator += is_mousewheel_reversed() ? -vertical : vertical;
}

void imgui_record_key(int key_code, bool down) {
    if (!ImGui::GetCurrentContext()) return;
    ImGuiIO& io = ImGui::GetIO();
    if (key_code < 0 || key_code >= IM_ARRAYSIZE(io.KeysDown)) return;
    io.KeysDown[key_code] = down;
}
