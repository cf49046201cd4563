// The editor's drawing: its box, the current tab's content and the row of
// tabs under it; and what the editor does with files dropped on it.
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_docked_panel.h"

#include <imgui.h>

#include <wx/string.h>

#include "editor/kvn_editor_tab_content.h"
#include "editor/kvn_live_editor.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "imgui/backend/kvn_imgui_viewport.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "widgets/kvn_textbutton.h"

namespace {

const kvn_color editor_background{0.15f, 0.15f, 0.15f, 1.0f};
const ImVec4 tab_bar_background(0.15f, 0.15f, 0.15f, 1.0f);
// The same grey as the bar and the editor's box, so the current tab blends into them and the
// lighter tabs read as the ones behind.
const ImVec4 current_tab_colour(0.15f, 0.15f, 0.15f, 1.0f);
const ImVec4 other_tab_colour(0.25f, 0.25f, 0.25f, 1.0f);
// The tabs' border; any colour will do.
const ImVec4 tab_border_colour(0.05f, 0.05f, 0.05f, 1.0f);

constexpr float tab_view_units = 30.0f;
constexpr float status_field_height_px = 30.0f;  // times the content scale
constexpr std::int64_t hover_switch_ms = 1000;

// NoBringToFrontOnFocus keeps a click on a tab from raising the bar above other windows.
constexpr ImGuiWindowFlags tab_bar_window_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                                  ImGuiWindowFlags_NoBringToFrontOnFocus;

// The editor's screen rectangle in ImGui screen pixels (y down).
kvn_rect editor_imgui_rect(const kvn_widget& editor) {
    kvn_rect rect = editor.get_screen_rect_flipped();
    rect_to_imgui_screen(rect.x1, rect.y1, rect.x2, rect.y2);
    return rect;
}

}  // namespace

// Both depth scopes last until the function returns, so the tab content and the bar lie one layer
// step beyond the box. The matrix is pushed around the content so that its transforms do not reach
// the tab bar.
void kvn_editor::draw() {
    const gl_depth_offset_scope box_layer(gl_depth_offset_scope::layer_step);
    set_color(editor_background);
    kvn_widget::draw();
    const gl_depth_offset_scope content_layer(gl_depth_offset_scope::layer_step);
    push_matrix();
    draw_current_tab();
    pop_matrix();
    draw_tab_bar();
}

void kvn_editor::draw_current_tab() {
    const std::int32_t tab_id = tab_list[static_cast<std::size_t>(current_tab)];
    const kvn_rect rect = editor_imgui_rect(*this);
    // The dock space comes before the content and the docked panels, because ImGui needs it
    // submitted before the windows docked in it.
    if (tab_id == live_editor_tab && !live_editor_sizer.members.empty()) {
        live_editor_sizer.build_dock_space(ImVec2(rect.x1, rect.y1), ImVec2(rect.width(), rect.height()), 0);
    }
    kvn_editor_tab_content* content = get_tab_content(tab_id);
    // Drawn ahead of the null check below, so docked panels appear even when the Live Editor tab
    // has no content object.
    if (tab_id == live_editor_tab)
        for (kvn_editor_docked_panel* panel : docked_panels) panel->draw_docked_panel();
    if (!content) return;
    switch (tab_id) {
        case keystone: {
            push_matrix();
            apply_tab_view_transform(tab_view_units, tab_view_units);
            {
                // The inner block ends the scissor scope before the matrix is popped, so the
                // clipping covers this content alone.
                const gl_scissor_scope saved = save_scissor_state();
                apply_scissor_clipped();
                content->draw_tab(rect);
            }
            pop_matrix();
            break;
        }
        case capture:
            push_matrix();
            apply_tab_view_transform(tab_view_units, tab_view_units);
            content->draw_tab(rect);
            pop_matrix();
            break;
        case set:
            // ImGui applies these two settings to the next window begun, so nothing may begin
            // another window between here and the content's own.
            ImGui::SetNextWindowPos(ImVec2(rect.x1, rect.y1));
            ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
            content->draw_tab(rect);
            break;
        default: content->draw_tab(rect); break;
    }
}

// Maps view units onto the editor's box: the corner moves to the origin, 0 to 1 spans the box,
// then 0 to width_units does. With 30 units and a box at x 100, 600 wide, x 15 becomes 0.5, then
// 300, then 400.
void kvn_editor::apply_tab_view_transform(float width_units, float height_units) {
    // A height of -1 asks for square units: 30 units across a 1600 by 800 screen rectangle give 15
    // units down. The rectangle's width must not be zero.
    if (float_equals(height_units, -1.0f)) {
        height_units = width_units * (screen_rect.height() / screen_rect.width());
    }
    translate_matrix(bbox.x1, bbox.y1, 0.0f);
    scale_matrix(bbox.width(), bbox.height(), 1.0f);
    scale_matrix(1.0f / width_units, 1.0f / height_units, 1.0f);
}

void kvn_editor::draw_tab_bar() {
    const std::int32_t shown = shown_tab_count();
    const auto bar_bottom = static_cast<float>(status_field_height_px * get_content_scale() * layout_units_per_pixel());
    // The bar fills the space between the status field and the editor's lower edge. Its width
    // follows the dock space's root divider: at 0.25 it takes a quarter of the canvas.
    const kvn_rect layout(
        0.0f, bar_bottom,
        static_cast<float>(layout_units_per_canvas_width) * live_editor_sizer.memory.root_divider_position, bbox.y1);
    const kvn_rect pixels = layout_to_pixels_rect(layout);
    const ImVec2 origin = imgui_window_pos();

    ImGui::SetNextWindowPos(ImVec2(pixels.x1 + origin.x, pixels.y1 + origin.y));
    ImGui::SetNextWindowSize(ImVec2(pixels.width(), pixels.height()));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, tab_bar_background);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::Begin("tabs", nullptr, tab_bar_window_flags);
    // Tabs share the width equally: 1200 pixels and 6 tabs give 200 each. The zero padding and
    // spacing pushed above let them fill the bar without gaps.
    const double tab_width = ImGui::GetWindowWidth() / static_cast<float>(shown);
    const double bar_height = pixels.height();
    for (std::int32_t i = 0; i < shown; ++i) {
        kvn_textbutton& button = *tab_buttons[static_cast<std::size_t>(i)];
        ImGui::PushStyleColor(ImGuiCol_Border, tab_border_colour);
        ImGui::PushStyleColor(ImGuiCol_Button, i == current_tab ? current_tab_colour : other_tab_colour);
        button.draw_imgui(wxString::Format("tab%d", i), {tab_width, bar_height});
        ImGui::PopStyleColor(2);
        // A negative spacing makes ImGui use the style's item spacing, which is zero here.
        ImGui::SameLine(0.0f, -1.0f);
        switch_tab_on_hover(i, button);
    }
    ImGui::End();
    // The counts must match the four style variables and the one colour pushed before the window;
    // each button's two colours are already popped.
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(1);
}

// A position outside the list, negative ones included, throws std::out_of_range.
const kvn_textbutton& kvn_editor::tab_button(std::int32_t position) const {
    return *tab_buttons.at(static_cast<std::size_t>(position));
}

// Lets a drag reach the preload or playlist tab without being dropped first. The hover must exceed
// 1000 ms; the button's target index less first_tab_index is the position to select.
void kvn_editor::switch_tab_on_hover(std::int32_t position, kvn_textbutton& button) {
    if (position != preload && position != playlist) return;
    if (button.get_drag_hover_time() > hover_switch_ms) select_tab(button.get_target_index() - first_tab_index);
}

kvn_wptr<kvn_clip> kvn_editor::add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) {
    return live_view->add_clip_with_media(media, x, y);
}

kvn_wptr<kvn_clip> kvn_editor::add_live_clip_from(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed) {
    return live_view->add_clip_copy(source, copy_oneshot_speed);
}

bool kvn_editor::remove_live_clip(const kvn_wptr<kvn_clip>& clip) { return live_view->remove_clip(clip); }

void kvn_editor::raise_live_clip(const kvn_wptr<kvn_clip>& clip) { live_view->raise_clip(clip); }

// Dropped files go to the live view whichever tab is current; the result is the live view's own.
bool kvn_editor::drop_files(const std::set<wxString>& names) { return live_view->add_clips_from_files(names); }
