/*
 * Begins a child window whose extent along one axis the user sets with a handle just behind it.
 * The state carries two numbers from frame to frame: the committed offset from the caller's base,
 * and the running drag. Each call first pulls the offset within the limits, then lets an invisible
 * button take the mouse, and lastly draws the bar and begins the child with the drag included. The
 * child is left open, so the caller has to end it.
 */
#include "imgui/docking/kvn_imgui_divided_child.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/values/kvn_imgui_swatch_button.h"

namespace {

constexpr float divider_handle_thickness_px = 6.0f;
constexpr float divider_handle_rounding = 12.0f;
constexpr float divider_handle_border_size = 1.0f;
constexpr float divider_handle_checkerboard_step = 2.0f;
// Kept above zero because BeginChild takes a size of 0 as all the remaining room.
constexpr float divider_collapsed_extent_px = 1.0f;

// The coordinate along the divided axis.
float& along_divided_axis(ImVec2& v, bool vertical) { return vertical ? v.y : v.x; }
float along_divided_axis(const ImVec2& v, bool vertical) { return vertical ? v.y : v.x; }

// The zero on the other axis lets the child fill the room there.
ImVec2 divided_pane_size(float extent, bool vertical) { return vertical ? ImVec2(0.0f, extent) : ImVec2(extent, 0.0f); }

ImVec4 divider_handle_colour(bool hovered, bool active) {
    // Hover is tested first, so a held handle shows the active colour once the pointer has left
    // its hit area.
    if (hovered) return ImGui::GetStyleColorVec4(ImGuiCol_SeparatorHovered);
    if (active) return ImGui::GetStyleColorVec4(ImGuiCol_SeparatorActive);
    return ImVec4(0.0f, 0.0f, 0.0f, 0.6f);
}

// The handle bar, drawn as a disabled swatch button at position.
void draw_divider_handle(const std::string& id, ImVec2 position, ImVec2 size, bool hovered, bool active) {
    // The bar is there to be seen; the disabled flag leaves the mouse to the invisible button.
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, divider_handle_rounding);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, divider_handle_border_size);
    ImGui::PushStyleColor(ImGuiCol_Button, divider_handle_colour(hovered, active));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.15f, 0.15f, 0.15f, 1.0f));
    ImGui::SetCursorScreenPos(position);
    kvn_imgui_swatch_button(id.c_str(), size, divider_handle_checkerboard_step);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    ImGui::PopItemFlag();
}

void request_divider_cursor(const kvn_imgui_divider_state& state, kvn_divider_cursor cursor) {
    if (state.cursor_sink) {
        state.cursor_sink(cursor);
    } else {
        kvn_imgui_show_divider_cursor_on_main_frame(cursor);
    }
}

// While the handle is hovered or held the running drag follows the pointer
// within the limits; once it is neither, the drag is committed.
void follow_divider_handle(kvn_imgui_divider_state& state, kvn_imgui_divider_limits limits, float position,
                           bool limits_meet, bool handle_in_use, bool vertical) {
    if (handle_in_use) {
        state.dragging = true;
        // When the limits leave no room between them, the handle still shows its cursor but takes
        // no new drag.
        if (!limits_meet) {
            // The delta counts from where the button went down, so it is assigned, not added up.
            // The threshold of 0 lets the handle follow from the first pixel.
            state.drag = along_divided_axis(ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f), vertical);
            if (position + state.drag < limits.lower) {
                // With a position of 200, a lower limit of 120 and a drag of -100, the pane would
                // shrink to 100, so the drag is held at -80.
                state.drag = limits.lower - position;
            } else if (limits.upper != 0.0f && position + state.drag > limits.upper) {
                state.drag = limits.upper - position;
            }
        }
        request_divider_cursor(state, vertical ? kvn_divider_cursor::north_south : kvn_divider_cursor::west_east);
    } else if (state.dragging) {
        request_divider_cursor(state, kvn_divider_cursor::standard);
        state.dragging = false;
        // An offset of 20 and a drag of 50 become an offset of 70, which the next call starts
        // from.
        state.offset += state.drag;
        state.drag = 0.0f;
    }
}

}  // namespace

bool kvn_imgui_divided_child(kvn_imgui_divider_state& state, kvn_imgui_divider_limits limits, const char* child_id,
                             float base, bool vertical, bool border, ImGuiWindowFlags child_flags) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Centres the handle in the item spacing behind the child: a spacing of 8 leaves 1 pixel on
    // either side of the 6-pixel bar.
    const float gap = (along_divided_axis(style.ItemSpacing, vertical) - divider_handle_thickness_px) * 0.5f;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const float rounded_base = std::round(base);
    const std::string handle_id = std::string(child_id) + "##activeButton";

    const float position = rounded_base + state.offset;
    // An upper limit of 0 means there is none. The upper limit is applied first, so it wins when
    // both are hit.
    const bool above = limits.upper != 0.0f && position >= limits.upper;
    const bool below = position <= limits.lower;
    if (above) {
        // The correction goes into the offset and thus lasts: base 300, offset 250 and upper limit
        // 500 give position 550, so the offset becomes 200.
        state.offset -= position - limits.upper;
    } else if (below) {
        state.offset += limits.lower - position;
    }
    const float clamped_position = rounded_base + state.offset;

    ImVec2 handle_size = ImGui::GetContentRegionAvail();
    along_divided_axis(handle_size, vertical) = divider_handle_thickness_px;
    // InvisibleButton asserts on a zero size, which a window without room left would otherwise
    // give.
    along_divided_axis(handle_size, !vertical) = std::max(along_divided_axis(handle_size, !vertical), 1.0f);
    ImVec2 handle_at = cursor;

    if ((above || below) && clamped_position <= 0.0f) {
        // No room left: a 1-pixel pane with the handle at its start.
        along_divided_axis(handle_at, vertical) = along_divided_axis(cursor, vertical) + gap;
        draw_divider_handle(std::string(child_id) + "##dummyButton", handle_at, handle_size, false, false);
        ImGui::SetCursorScreenPos(cursor);
        ImGui::BeginChild(child_id, divided_pane_size(divider_collapsed_extent_px, vertical), border, child_flags);
        // Answers true whatever BeginChild says. No hit area is submitted on this path, so the
        // pane cannot be dragged.
        return true;
    }

    along_divided_axis(handle_at, vertical) = clamped_position + along_divided_axis(cursor, vertical) + gap;
    ImGui::SetCursorScreenPos(handle_at);
    // The hit area sits at the committed position, without the running drag; the visible bar is
    // drawn further down with it.
    ImGui::InvisibleButton(handle_id.c_str(), handle_size);
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    follow_divider_handle(state, limits, clamped_position, above && below, hovered || active, vertical);

    const float extent = std::max(clamped_position + state.drag, divider_collapsed_extent_px);
    along_divided_axis(handle_at, vertical) = extent + along_divided_axis(cursor, vertical) + gap;
    draw_divider_handle(handle_id + "##dummyButton", handle_at, handle_size, hovered, active);

    // The buttons moved the cursor, so it goes back to where the pane starts.
    ImGui::SetCursorScreenPos(cursor);
    return ImGui::BeginChild(child_id, divided_pane_size(extent, vertical), border, child_flags);
}
