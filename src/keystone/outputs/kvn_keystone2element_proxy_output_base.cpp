/*
 * Gives monitor and output window proxies their common geometry, drawing and mode controls. A
 * derived class supplies the display record; layout_pivots_from_display() turns its desktop pixels
 * into editor units relative to the main frame, and apply_drag_to_record() goes the other way when
 * the mouse is released. The drag only marks a new layout as pending, and the next draw() carries
 * it out. The geometry panel edits the mode and colour and hands them to the derived class through
 * set_display_mode().
 */
#include "keystone/outputs/kvn_keystone2element_proxy_output_base.h"

#include <GL/glew.h>
#include <imgui.h>

#include <cmath>
#include <stdexcept>

#include <wx/intl.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/outputs/kvn_display_record.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

// Small depth offset between fill, outline and the editor's own drawing, so that they do not fight
// for the same depth.
constexpr float proxy_base_draw_step = 1e-4f;

kvn_color proxy_base_colour(const kvn_keystone2element_proxy_output_base::colour4& colour) {
    return kvn_color{colour[0], colour[1], colour[2], colour[3]};
}

}  // namespace

// The small rectangle is only a start. The record cannot be read yet, because the derived class
// that looks it up is not constructed at this point.
kvn_keystone2element_proxy_output_base::kvn_keystone2element_proxy_output_base(kvn_keystone_editor_link& editor,
                                                                               kvn_output_proxy_lists& lists,
                                                                               std::int32_t type)
    : kvn_keystone2element(editor, {-0.05f, -0.05f, 0.05f, 0.05f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 3, type),
      lists_(lists) {
    set_edit_mode(1);
    init_grid({0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 3);
}

// Texture name 0 means no texture: these proxies have no picture of their own.
GLuint kvn_keystone2element_proxy_output_base::get_content_texture() { return 0; }

kvn_wptr<kvn_keystone2element> kvn_keystone2element_proxy_output_base::duplicate() {
    throw std::runtime_error("M011: Cannot duplicate this type of keystone2 element");
}

std::pair<float, float> kvn_keystone2element_proxy_output_base::corner(int index) const {
    // A bad index or a dead pivot gives the origin instead of an error, so callers can use the
    // result unchecked.
    if (index < 0 || static_cast<std::size_t>(index) >= pivots.size()) return {0.0f, 0.0f};
    const kvn_keystone2pivot* pivot = pivots[static_cast<std::size_t>(index)].target();
    if (!pivot) return {0.0f, 0.0f};
    const auto position = pivot->get_position();
    return {static_cast<float>(position.first), static_cast<float>(position.second)};
}

void kvn_keystone2element_proxy_output_base::layout_pivots_from_display() {
    const kvn_display_record* record = get_display_record();
    if (!record) return;
    keystone_element_name = record->device_name;
    const wxRect frame = lists_.main_frame_rect();
    // A main frame without area has no unit square to lay out in.
    if (frame.width <= 0 || frame.height <= 0 || pivots.size() < 4) return;
    const float fw = static_cast<float>(frame.width);
    const float fh = static_cast<float>(frame.height);
    // One unit is the main frame's width or height, and y is flipped because desktop y grows
    // downwards. For a 1920 x 1080 frame at 0, 0 and a monitor of equal size at 1920, 270, left is
    // 1, right 2, top 0.75 and bottom -0.25.
    const float left = static_cast<float>(record->x - frame.x) / fw;
    const float right = left + static_cast<float>(record->width) / fw;
    const float top = 1.0f - static_cast<float>(record->y - frame.y) / fh;
    const float bottom = top - static_cast<float>(record->height) / fh;
    const std::array<std::pair<float, float>, 4> corners{{{left, bottom}, {left, top}, {right, bottom}, {right, top}}};
    for (std::size_t index = 0; index < corners.size(); ++index) {
        if (kvn_keystone2pivot* pivot = pivots[index].target()) pivot->set_position(corners[index]);
    }
    mark_mesh_dirty();
    // Comes after the pivots have moved, since the label is placed from a corner.
    place_name_label();
}

void kvn_keystone2element_proxy_output_base::apply_drag_to_record() {
    kvn_display_record* record = get_display_record();
    if (!record) return;
    // The offset is saved before the next step clears it; from then on the record alone carries
    // the position.
    const double dx = x;
    const double dy = y;
    set_position_xy(0.0f, 0.0f);
    const wxRect frame = lists_.main_frame_rect();
    // Turns editor units back into pixels, dropping fractions toward zero. In a 1920 x 1080 frame
    // a drag of 0.25 right and 0.25 up adds 480 to x and takes 270 from y.
    record->x += static_cast<int>(std::trunc(static_cast<double>(frame.width) * dx));
    record->y += static_cast<int>(std::trunc(-static_cast<double>(frame.height) * dy));
    relayout_pending = true;
}

void kvn_keystone2element_proxy_output_base::handle_mouseevent(const t_widget_mouse_event& event) {
    // The base class handles the event first, so the offset is final when it is read. A release
    // without movement adds 0.
    kvn_keystone2element::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::release) apply_drag_to_record();
}

void kvn_keystone2element_proxy_output_base::draw() {
    draw_surface();
    if (relayout_pending) {
        // Done before the outline is collected, so the outline already shows the new place.
        layout_pivots_from_display();
        relayout_pending = false;
    }
    matrix_mode_modelview();
    push_matrix();
    draw_transformed(false);
    // Walks round the rim: bottom left, bottom right, top right, top left. In index order, the
    // step from 1 to 2 would cut across the diagonal.
    const std::array<std::pair<float, float>, 4> outline{corner(0), corner(2), corner(3), corner(1)};
    translate_matrix(0.0f, 0.0f, proxy_base_draw_step);
    set_color(proxy_base_colour(get_editor_colour()));
    glBegin(GL_QUADS);
    for (const auto& [px, py] : outline) glVertex2f(px, py);
    glEnd();
    translate_matrix(0.0f, 0.0f, proxy_base_draw_step);
    set_color(proxy_base_colour(get_output_colour()));
    glLineWidth(list_entry_hovered ? 5.0f : 1.0f);
    glBegin(GL_LINE_LOOP);
    for (const auto& [px, py] : outline) glVertex2f(px, py);
    glEnd();
    // Line width is global GL state, so the wide hover line is undone for later drawing.
    glLineWidth(1.0f);
    translate_matrix(0.0f, 0.0f, proxy_base_draw_step);
    draw_in_editor();
    draw_context_popups();
    translate_matrix(0.0f, 0.0f, -3.0f * proxy_base_draw_step);
    // Selects the modelview stack again, so the pop matches the push even if the drawing above
    // changed the matrix mode.
    matrix_mode_modelview();
    pop_matrix();
}

void kvn_keystone2element_proxy_output_base::draw_geometry_panel() {
    if (!get_display_record()) return;
    ImGui::TextUnformatted(get_display_name().utf8_str().data());
    bool apply = false;
    // The |= operator does not short-circuit, so every button is still drawn after one was
    // clicked.
    apply |= ImGui::RadioButton((_("Show content") + "##proxy_mode_0").utf8_str().data(), &display_mode, mode_content);
    apply |= ImGui::RadioButton((_("Show solid") + "##proxy_mode_1").utf8_str().data(), &display_mode, mode_solid);
    const bool flash_clicked =
        ImGui::RadioButton((_("Flash once") + "##proxy_mode_2").utf8_str().data(), &display_mode, mode_flash);
    apply |= flash_clicked;
    // Passes through content mode first, so a running solid display is ended before the flash
    // starts at line's end below.
    if (flash_clicked) set_display_mode(mode_content, mode_colour);
    if (display_mode > mode_content) {
        const ImVec4 shown{mode_colour[0], mode_colour[1], mode_colour[2], mode_colour[3]};
        if (ImGui::ColorButton("MyColor##3b", shown)) ImGui::OpenPopup("##mypicker");
        if (ImGui::BeginPopup("##mypicker")) {
            // The picker writes into mode_colour directly, and each change is applied at once; in
            // flash mode this also starts the flash again.
            if (ImGui::ColorPicker4("##picker", mode_colour.data(),
                                    ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoSmallPreview)) {
                apply = true;
            }
            ImGui::EndPopup();
        }
    }
    if (display_mode == mode_flash) {
        ImGui::SameLine();
        apply |= ImGui::Button((_("Flash") + "##proxy_flash").utf8_str().data());
    }
    // One call after all the widgets, so it sees the final mode and colour of this frame.
    if (apply) set_display_mode(display_mode, mode_colour);
    draw_display_panel();
}
