/*
 * Turns edits on an output-window proxy into calls on the display targets, and the window's state
 * back into the proxy's quad. The panel and cover marks write only into the display record, and
 * the window itself stays put until "Change" passes the record's rectangle to move_window and runs
 * the rebuild. In the other direction sync_geometry copies the window's rectangle into the record
 * and lays out the corner pivots from it. Record and targets are looked up in each operation and
 * may be null, and then the operation does nothing to the window.
 */
#include "keystone/outputs/kvn_keystone2element_proxy_outputwindow.h"

#include <imgui.h>
#include <utility>

#include <wx/intl.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "keystone/outputs/kvn_display_record.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"

namespace {

// In units of the mapping view, where 1 is the main frame's height: the label stands 0.3 of that
// height below the quad.
constexpr float proxy_window_label_drop = 0.3f;
// "Change" while changes are pending.
const ImVec4 proxy_window_pending_colour{1.0f, 0.6314f, 0.0f, 1.0f};
const ImVec4 proxy_window_plain_colour{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// The window list has to be filled before this runs, since the element name comes from the
// window's record, whose device_name holds the window title. Without an existing window the
// section stays (0, 0, 1, 1), the whole mapped output.
kvn_keystone2element_proxy_outputwindow::kvn_keystone2element_proxy_outputwindow(kvn_keystone_editor_link& editor,
                                                                                 kvn_output_proxy_lists& lists,
                                                                                 std::size_t window_index_,
                                                                                 std::function<void()> rebuild)
    : kvn_keystone2element_proxy_output_base(editor, lists, type_outputwindow_proxy),
      window_index(window_index_),
      rebuild_(std::move(rebuild)) {
    set_edit_mode(1);
    rect4 section{0.0f, 0.0f, 1.0f, 1.0f};
    if (const kvn_output_display_targets* targets = lists.targets()) {
        const kvn_output_window_view view = targets->window(window_index);
        if (view.exists) section = view.section;
    }
    if (const kvn_display_record* record = get_display_record()) keystone_element_name = record->device_name;
    init_grid({0.0f, 0.0f, 1.0f, 1.0f}, section, 2, 3);
    helper_texture = "Raster_White";
    helper_texture_size = "1920x1080";
    mark_mesh_dirty();
}

kvn_display_record* kvn_keystone2element_proxy_outputwindow::get_display_record() {
    return lists().window_record(window_index);
}

// Asks the targets each time instead of caching, because the count belongs to the window. A result
// above 0 means the window shows its solid colour now.
int kvn_keystone2element_proxy_outputwindow::window_frames() const {
    const kvn_output_display_targets* targets = lists().targets();
    if (!targets) return 0;
    const kvn_output_window_view view = targets->window(window_index);
    return view.exists ? view.frames : 0;
}

// While the window is in display mode the quad takes the same colour as the mode; otherwise it is
// green at alpha 0.1, so that the surface drawn under it stays visible.
kvn_keystone2element_proxy_output_base::colour4 kvn_keystone2element_proxy_outputwindow::get_editor_colour() {
    if (window_frames() > 0) return mode_colour;
    return {0.0f, 1.0f, 0.0f, 0.1f};
}

// Pivot 0 is the left bottom corner and y points up, so subtracting puts the label under the quad:
// a bottom edge at 0.5 gives a label at 0.2.
void kvn_keystone2element_proxy_outputwindow::place_name_label() {
    const auto [left, bottom] = corner(0);
    if (name_pivot) name_pivot->set_position_xy(left, bottom - proxy_window_label_drop);
}

void kvn_keystone2element_proxy_outputwindow::draw_surface() {
    // In display mode the window shows a solid colour instead of content, so the textured surface
    // is left out and the quad's mode colour stands alone.
    if (window_frames() > 0) return;
    const gl_capability_guard map_vertex(GL_MAP2_VERTEX_3, true);
    const gl_capability_guard auto_normal(GL_AUTO_NORMAL, true);
    const gl_capability_guard map_texture(GL_MAP2_TEXTURE_COORD_2, true);
    const gl_capability_guard texture(GL_TEXTURE_2D, true);
    setup_evaluators(false, false);
    draw_grid_fill();
}

// The window wins over the record: position and size typed into the panel but not yet applied are
// overwritten here. If the window no longer exists the record keeps its last rectangle, and the
// pivots are still laid out from it.
void kvn_keystone2element_proxy_outputwindow::sync_geometry() {
    kvn_display_record* record = get_display_record();
    const kvn_output_display_targets* targets = lists().targets();
    if (!record || !targets) return;
    const kvn_output_window_view view = targets->window(window_index);
    if (view.exists) {
        record->x = view.rect.x;
        record->y = view.rect.y;
        record->width = view.rect.width;
        record->height = view.rect.height;
    }
    // The drag offset is cleared before the layout, as the pivots already hold the full position;
    // a leftover offset would shift the quad a second time.
    set_position_xy(0.0f, 0.0f);
    layout_pivots_from_display();
}

void kvn_keystone2element_proxy_outputwindow::set_display_mode(int mode, const colour4& colour) {
    const kvn_display_record* record = get_display_record();
    kvn_output_display_targets* targets = lists().targets();
    if (!record || !targets || !targets->window(window_index).exists) return;
    kvn_output_display_mode look;
    // Solid becomes 2147483647 frames, flash becomes 10, and every other mode becomes 0, which
    // returns the window to its content.
    look.frames = mode == mode_solid ? solid_frames : mode == mode_flash ? flash_frames : 0;
    look.color = colour;
    look.name = keystone_element_name;
    targets->set_display_mode(window_index, look);
}

// The window is moved before the rebuild so that a refresh of the window list reads the new
// rectangle. The rebuild comes last because such a refresh clears the records, and the record
// pointer taken above must not be used after it.
void kvn_keystone2element_proxy_outputwindow::apply_window_change() {
    const kvn_display_record* record = get_display_record();
    kvn_output_display_targets* targets = lists().targets();
    if (record && targets && targets->window(window_index).exists) {
        targets->move_window(window_index, {record->x, record->y, record->width, record->height});
    }
    lists().changes_pending = false;
    if (rebuild_) rebuild_();
}

// With no monitor checked the union has no area and the record keeps its rectangle. Only the
// record and the pivots change here; the window follows with "Change".
void kvn_keystone2element_proxy_outputwindow::apply_cover_union() {
    kvn_display_record* record = get_display_record();
    const wxRect joined = lists().cover_union();
    if (!record || joined.width <= 0 || joined.height <= 0) return;
    record->x = joined.x;
    record->y = joined.y;
    record->width = joined.width;
    record->height = joined.height;
    layout_pivots_from_display();
}

void kvn_keystone2element_proxy_outputwindow::draw_display_panel() {
    kvn_display_record* record = get_display_record();
    kvn_output_display_targets* targets = lists().targets();
    if (!record || !targets) return;
    ImGui::Separator();
    if (ImGui::Checkbox((_("Show output window") + "##proxy_show").utf8_str().data(), &show_window))
        targets->show_window(window_index, show_window);
    // The client size comes from the record, so width and height typed in but not yet applied go
    // along with the title bar change.
    if (ImGui::Checkbox((_("Show window title bar") + "##proxy_title").utf8_str().data(), &show_title_bar))
        targets->set_title_bar(window_index, show_title_bar, record->width, record->height);
    ImGui::Separator();
    ImGui::TextUnformatted(_("Cover monitors:").utf8_str().data());
    ImGui::Columns(2, nullptr, false);
    // cover_marks resizes the flags to the monitor list, so the index used for the monitors is
    // also valid for the marks.
    std::vector<bool>& marks = lists().cover_marks();
    const std::vector<kvn_display_record>& monitors = lists().monitor_records();
    bool cover_changed = false;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        ImGui::TextUnformatted(monitors[index].device_name.utf8_str().data());
        ImGui::NextColumn();
        // Each row uses the label "##x"; the pushed index keeps the ImGui IDs of the check boxes
        // apart.
        ImGui::PushID(static_cast<int>(index));
        // A std::vector<bool> packs its flags and cannot give the bool pointer ImGui needs, hence
        // the local copy that is written back on a change.
        bool mark = marks[index];
        if (ImGui::Checkbox("##x", &mark)) {
            marks[index] = mark;
            cover_changed = true;
        }
        ImGui::PopID();
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
    ImGui::PushItemWidth(100.0f * get_dpi_scale());
    bool edited = cover_changed;
    edited |= ImGui::InputInt("Position X", &record->x, 1, 100);
    edited |= ImGui::InputInt("Position Y", &record->y, 1, 100);
    edited |= ImGui::InputInt("Width", &record->width, 1, 100);
    edited |= ImGui::InputInt("Height", &record->height, 1, 100);
    ImGui::PopItemWidth();
    // Set before the button is drawn, so "Change" takes the pending colour in the same frame as
    // the edit.
    if (edited) lists().changes_pending = true;
    ImGui::PushStyleColor(ImGuiCol_Text,
                          lists().changes_pending ? proxy_window_pending_colour : proxy_window_plain_colour);
    const bool change = ImGui::Button((_("Change") + "##window_change").utf8_str().data());
    ImGui::PopStyleColor();
    ImGui::Separator();
    const bool remove = ImGui::Button((_("Delete") + "##window_delete").utf8_str().data());
    // The actions wait until the whole panel is drawn, since moving or deleting the window can
    // lead to a rebuild that clears the records the input fields point into. The cover union goes
    // first and replaces any numbers typed in the same frame.
    if (cover_changed) apply_cover_union();
    if (change) {
        apply_window_change();
    } else if (remove) {
        targets->delete_window(window_index);
    }
}
