/*
 * Runs the splitter as a window with two shapes: a thin strip that detects the pointer, and a
 * full-width one in which ImGui's own column border does the dragging. Each call places the window
 * by the shape chosen in the previous call, records hover, focus and dragging, and stores the
 * shape for the next call. The fraction is the only result the caller sees; it changes when
 * clamped or while the button is down in the wide shape.
 */
#include "imgui/docking/middle_splitter_separator_helper.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

namespace {

constexpr float splitter_reach_px = 3.0f;  // half the thin window, and the pointer's reach
constexpr float splitter_thin_width_px = 6.0f;
constexpr ImGuiWindowFlags splitter_window_flags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus;
constexpr ImGuiHoveredFlags splitter_hover_flags = ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_RootWindow;
constexpr ImGuiFocusedFlags splitter_focus_flags = ImGuiFocusedFlags_ChildWindows | ImGuiFocusedFlags_RootWindow;

// The width left of the line, kept between the minimum side and the width
// less the minimum side. A rectangle without width leaves the split alone.
float clamped_split(float split, float width, float minimum_side) {
    // Returning the split unchanged also keeps the strip's placement from dividing by a zero
    // width, since it divides only when clamping changed the value.
    if (width <= 0.0f) return split;
    if (split < minimum_side) return minimum_side;
    // With a width of 1000 and a minimum side of 200, a split of 950 becomes 800.
    if (split > width - minimum_side) return width - minimum_side;
    return split;
}

// Places the splitter window for this frame: over the whole rectangle when
// expanded, else a thin strip on the (clamped) line.
void place_splitter_window(bool expanded, float& fraction, float minimum_side, const kvn_rect& rect) {
    const float width = rect.width();
    float x = rect.x1;
    float window_width = width;
    if (!expanded) {
        const float split = width * fraction;
        const float clamped = clamped_split(split, width, minimum_side);
        // Written only when the clamp moved the line, so that rounding in the multiply and divide
        // can't make the caller's fraction drift. In a rectangle 1000 wide with a minimum side of
        // 200, 0.95 becomes 0.8 and the strip covers 797 to 803 from the left edge.
        if (clamped != split) fraction = clamped / width;
        x = rect.x1 + clamped - splitter_reach_px;
        window_width = splitter_thin_width_px;
    }
    ImGui::SetNextWindowPos(ImVec2(x, rect.y1), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(window_width, rect.height()), ImGuiCond_Always);
}

// The two columns whose border the user drags; the first column's width
// becomes the fraction while the left button is down.
void drag_splitter_columns(bool take_fraction, float& fraction, float minimum_side, const kvn_rect& rect) {
    const float width = rect.width();
    ImGui::Columns(2, nullptr, true);
    // Done only in the first draw after widening, to start the column border on the line. Later
    // draws must leave the width alone, because it then carries the user's drag.
    if (take_fraction) ImGui::SetColumnWidth(0, width * fraction);
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && width > 0.0f) {
        const float column = ImGui::GetColumnWidth(0);
        const float clamped = clamped_split(column, width, minimum_side);
        // Puts the border itself back as well, so that it doesn't run on past the limit while the
        // fraction stays behind.
        if (clamped != column) ImGui::SetColumnWidth(0, clamped);
        fraction = clamped / width;
    }
    ImGui::NextColumn();
    // The button only fills the second column; disabled, it doesn't take the mouse from the column
    // border. Its height is at least 1 because ImGui asserts on an invisible button of size zero.
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    ImGui::InvisibleButton("middle_splitter_separator_helper", ImVec2(1.0f, std::max(rect.height(), 1.0f)));
    ImGui::PopItemFlag();
    ImGui::NextColumn();
    ImGui::Columns(1, nullptr, true);
}

}  // namespace

void middle_splitter_separator_helper(kvn_imgui_splitter& splitter, float& fraction, const kvn_rect& rect) {
    const float line = rect.x1 + rect.width() * fraction;
    const float distance = std::fabs(ImGui::GetIO().MousePos.x - line);
    // Hover, focus and dragging come from the last draw. The focused drag keeps the window wide
    // when a fast pointer leaves it. With a threshold of 0, IsMouseDragging is true as soon as the
    // button is down.
    const bool next_expanded = (splitter.hovered_ || (splitter.dragging_at_begin_ && splitter.focused_)) &&
                               (ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f) || distance <= splitter_reach_px);

    place_splitter_window(splitter.expanded_, fraction, splitter.minimum_side_, rect);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    // Alpha 0 keeps the window invisible when it covers the whole rectangle.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_Separator, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 0.01f));
    if (ImGui::Begin(splitter.imgui_name_.c_str(), nullptr, splitter_window_flags)) {
        splitter.hovered_ = ImGui::IsWindowHovered(splitter_hover_flags);
        splitter.focused_ = ImGui::IsWindowFocused(splitter_focus_flags);
        splitter.dragging_at_begin_ = false;
        if (splitter.expanded_) {
            splitter.dragging_at_begin_ = ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f);
            drag_splitter_columns(splitter.expanded_changed_, fraction, splitter.minimum_side_, rect);
        }
    }
    ImGui::End();
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(2);
    // Compared before expanded_ is overwritten, so the next draw knows that it is the first in its
    // shape.
    splitter.expanded_changed_ = splitter.expanded_ != next_expanded;
    splitter.expanded_ = next_expanded;
}
