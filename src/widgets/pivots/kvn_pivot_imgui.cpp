// The pivot's ImGui handle: a tiny window over its host window's content
// area, dragged with the left button, nudged with the arrow keys while the
// pivot is selected.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/kvn_store_widget_undo_state.h"

namespace {

// Stands for no key awaiting its release. It is tested before the value reaches
// ImGui::GetKeyIndex, which accepts real keys only.
constexpr ImGuiKey pivot_no_nudge_key = -1;
// The arrow key that last nudged a selected handle, until it is released;
// one for the whole program.
ImGuiKey pivot_nudge_key = pivot_no_nudge_key;

// Steps are in the pivot's own coordinates and are added on each draw while the key is down:
// crossing from 0 to 1 takes about 1000 draws, or 100 with Shift.
constexpr double pivot_nudge_step = 0.001;
constexpr double pivot_nudge_step_with_shift = 0.01;

// Without a title bar the handle is dragged by its body. NoSavedSettings keeps its place out of
// ImGui's settings file, as the place follows from x and y.
constexpr ImGuiWindowFlags pivot_handle_window_flags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;

// A standalone pivot takes the current drawing colour whether selected or not; the others are
// yellow when selected and light grey when not.
ImVec4 pivot_handle_background(bool standalone, bool selected) {
    if (standalone) {
        const kvn_color c = get_current_color();
        return ImVec4(c.r, c.g, c.b, c.a);
    }
    return selected ? ImVec4(1.0f, 1.0f, 0.0f, 1.0f) : ImVec4(0.75f, 0.75f, 0.75f, 1.0f);
}

bool pivot_arrow_key_down(ImGuiKey key) { return ImGui::IsKeyDown(ImGui::GetKeyIndex(key)); }

float pivot_clamped_unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

// GetWindowContentRegionMax is measured from the window's corner, so the area includes the left
// and top padding. The host window must be the current ImGui window here.
bool kvn_pivot::draw_with_label(const wxString& label, bool bring_to_front, double handle_size_px, double range) {
    const ImVec2 corner = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowContentRegionMax();
    return draw_in_area(label, bring_to_front, handle_size_px, range, {corner.x, corner.y}, {size.x, size.y});
}

// Places the handle from x and y, then lets nudges and drags write back to them. Screen y grows
// downwards and the pivot's y upwards, so y is flipped. For a host at (10, 20) with a 200 by 100
// area and range 1, the pivot (0.25, 0.75) is centred on (60, 45), and a 10 pixel handle starts at
// (55, 40). The result is true while a drag is under way, including the draw that starts it, and
// false on the draw that ends it.
bool kvn_pivot::draw_in_area(const wxString& label, bool bring_to_front, double handle_size_px, double range,
                             point area_corner, point area_size) {
    const ImVec2 host(static_cast<float>(area_corner.first), static_cast<float>(area_corner.second));
    const ImVec2 content(static_cast<float>(area_size.first), static_cast<float>(area_size.second));
    const double kx = content.x / range;
    const double ky = content.y / range;
    const float half = static_cast<float>(handle_size_px * 0.5);
    const ImVec2 centre(static_cast<float>(host.x + kx * x), static_cast<float>(host.y + content.y - ky * y));
    // The pointer in canvas pixels, as the ImGui backend sets it.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const bool pointer_in_host = pointer.x >= host.x && pointer.y >= host.y && pointer.x <= host.x + content.x &&
                                 pointer.y <= host.y + content.y;
    // While the handle is dragged inside its host, ImGui moves the window.
    if (!(imgui_dragging && pointer_in_host)) {
        // In all other cases the window is put back on x and y, so nudges show at once and a
        // handle whose pointer has left the host does not follow it out.
        ImGui::SetNextWindowPos(ImVec2(centre.x - half, centre.y - half), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    }
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pivot_handle_background(standalone, is_selected(this)));
    const float size = static_cast<float>(handle_size_px);
    ImGui::SetNextWindowSize(ImVec2(size, size));
    // The label is also the window's ImGui identity: two pivots drawn with one label in the same
    // frame would share a window.
    if (ImGui::Begin(label.utf8_str(), nullptr, pivot_handle_window_flags)) {
        // The window's move handle is the last item Begin leaves behind.
        const bool active = ImGui::IsItemActive();
        if (bring_to_front) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        imgui_focused = ImGui::IsWindowFocused();
        if (target && ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            sends(kind_handle_right_click);
        }
        if (is_selected(this)) nudge_with_arrow_keys();
        // The click case starts the drag on the press itself, before the pointer has passed
        // ImGui's drag threshold; the dragging case carries it on.
        if (active && (ImGui::IsMouseDragging(ImGuiMouseButton_Left) ||
                       (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)))) {
            follow_imgui_drag(kx, ky);
        }
        // The first draw after the handle is let go stores the undo states, once for the whole
        // drag instead of once per frame.
        if (!active && imgui_dragging) {
            store_selection_undo_states(this);
            imgui_dragging = false;
        }
    }
    // ImGui requires End even when Begin returned false, and the pop must match the push made
    // before Begin.
    ImGui::End();
    ImGui::PopStyleColor();
    return imgui_dragging;
}

// Each arrow that is down adds its step, so opposite arrows cancel out and two neighbouring ones
// move diagonally. The sums are clamped afterwards: 0.9995 plus 0.001 ends at 1.
void kvn_pivot::nudge_with_arrow_keys() {
    const double step = kvn_is_shift_down() ? pivot_nudge_step_with_shift : pivot_nudge_step;
    bool moved = false;
    const auto nudge = [&](ImGuiKey key, float& coordinate, double by) {
        if (!pivot_arrow_key_down(key)) return;
        coordinate = static_cast<float>(coordinate + by);
        // With several arrows down, the last one in the call order below is remembered, and its
        // release is the one waited for.
        pivot_nudge_key = key;
        moved = true;
    };
    nudge(ImGuiKey_UpArrow, y, step);
    nudge(ImGuiKey_DownArrow, y, -step);
    nudge(ImGuiKey_RightArrow, x, step);
    nudge(ImGuiKey_LeftArrow, x, -step);
    x = pivot_clamped_unit(x);
    y = pivot_clamped_unit(y);
    z = pivot_clamped_unit(z);
    if (moved) sends(kind_handle_dragged);
    // The undo state is recorded on release, so holding a key through many draws gives one state.
    if (pivot_nudge_key != pivot_no_nudge_key && ImGui::IsKeyReleased(ImGui::GetKeyIndex(pivot_nudge_key))) {
        pivot_nudge_key = pivot_no_nudge_key;
        store_widget_undo_state(*this, kvn_undo_mode::record);
    }
}

// The first call of a drag notes where it began; every call then computes the position from that
// start and the whole distance, so rounding does not add up over the frames.
void kvn_pivot::follow_imgui_drag(double kx, double ky) {
    if (!imgui_dragging) {
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        // The press is kept with y counted from the canvas bottom: on a canvas 600 high, a pointer
        // at y 150 is stored as 450.
        press_offset = {pointer.x, kvn_shell::canvas_height() - pointer.y};
        if (standalone) {
            drag_start = {x, y};
        } else {
            select_for_drag();
        }
        imgui_dragging = true;
    }
    // A threshold of 0 gives the full distance since the press, even for a single pixel.
    const ImVec2 drag = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
    double dx = drag.x;
    double dy = -drag.y;
    // The axis rule works on pixel distances, before they are scaled: at 200 pixels per unit, a
    // drag of 50 pixels becomes 0.25.
    apply_ctrl_axis_rule(dx, dy);
    // A host without content area gives no scale to measure the drag with.
    if (kx > 0.0 && ky > 0.0) move_from_drag_start(dx / kx, dy / ky);
    sends(kind_handle_dragged);
}
