// kvn_widget::draw_wire_handle: the small square next to a widget through
// which the user sees its routes, shows or hides their wires, and drags a
// new route onto another widget's handle (with Shift held).
#include <imgui.h>

#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_wire_handle_drawer.h"

namespace {

constexpr float handle_half_size = 4.0f;  // pixels, times the DPI scale
constexpr std::array<float, 4> handle_colour{1.0f, 1.0f, 0.4f, 1.0f};

std::string menu_label(bool wire_shown) {
    const wxString text = translate(wire_shown ? "Hide Wire" : "Show Wire");
    return text.utf8_string() + (wire_shown ? "##hide_wire" : "##show_wire");
}

}  // namespace

void kvn_widget::draw_wire_handle(float x, float y) {
    const auto height = static_cast<float>(kvn_shell::canvas_height());
    const float c = handle_half_size * get_dpi_scale();
    screen_rect = kvn_rect(x - c, height - y + c, x + c, height - y - c);
    int state = route_state();
    if (state != routes_none) {
        const std::string popup_id = "wire_handle_menu##" + std::to_string(id);
        if (ImGui::BeginPopup(popup_id.c_str())) {
            if (ImGui::MenuItem(menu_label(show_wire != 0).c_str())) {
                show_wire = show_wire != 0 ? 0 : 1;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        if (auto* drawer = kvn_app_context::current().wire_handle_drawer())
            drawer->draw_wire_handle(x, y, handle_colour, &state);
        const ImVec2 mouse = ImGui::GetMousePos();
        const bool over_handle = mouse.x >= x - c && mouse.x <= x + c && mouse.y >= y - c && mouse.y <= y + c;
        if (over_handle && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) ImGui::OpenPopup(popup_id.c_str());
    }
    if (ImGui::GetIO().KeyShift) imgui_drag_drop({}, 0, true);
}
