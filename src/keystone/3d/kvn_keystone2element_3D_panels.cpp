// The 3D element's panels: its picture in the editor with its popup, the
// geometry panel of the four views, and its part of the keystone editor's
// create area (the monitor a new 3D element is set up for and the model it
// loads).
#include <imgui.h>
#include <imgui_internal.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_keystone2element_3D_panel_state.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "startup/kvn_label_lists.h"

namespace {

// Cancelling the dialog leaves the setting as it was. A chosen path goes to the settings only;
// draw_output_select_panel() reads it back from there when it next draws.
void element3d_choose_model(kvn_modal_dialogs& dialogs, kvn_config& config, const wxString& current) {
    const std::optional<wxString> path =
        kvn_filebased_3D_object_with_handle::ask_model_path(dialogs, translate("SVG or OBJ File"), current);
    if (!path) return;
    config.set_string(kvn_settings::keystone_widget3d_obj_default.section,
                      kvn_settings::keystone_widget3d_obj_default.key, path->utf8_string());
}

constexpr std::size_t element3d_name_size = 2048;
const ImVec4 element3d_too_few(0.6f, 0.0f, 0.0f, 1.0f);
const ImVec4 element3d_enough(0.0f, 1.0f, 0.0f, 1.0f);

// The panel state header repeats the number instead of including the element's header. This stops
// the build if the two values ever part.
static_assert(kvn_keystone2element_3D_panel_state::no_row == kvn_keystone2element_3D::no_vertex);

// "label N" in red below four, green from four on.
void element3d_count(const char* label, int count) {
    // Four is also the count from which element3d_calibrate_panel() offers its "Calibrate" button.
    ImGui::TextColored(count < 4 ? element3d_too_few : element3d_enough, "%s %d", label, count);
}

// The vertex of a list row (ascending vertex index); nothing for a row
// that names no selected vertex.
std::optional<std::int32_t> element3d_row_vertex(const std::map<std::int32_t, t_selected_vertex>& selected, int row) {
    // The start value of chosen_row is negative and gives nothing here. A row is a place in the
    // list, not a vertex: with 2, 5 and 9 selected row 1 is 5, and once 5 is deselected the same
    // row means 9.
    if (row < 0 || static_cast<std::size_t>(row) >= selected.size()) return std::nullopt;
    return std::next(selected.begin(), row)->first;
}

void element3d_view_combo(kvn_keystone2element_3D& element, float scale) {
    ImGui::PushItemWidth(scale * 100.0f);
    // The labels are indexed by the distance from mode_2d_warp, so the modes must be consecutive
    // numbers in the order of element3d_view_labels. A mode outside that range would index past
    // the labels.
    const int shown = element.interaction_mode - kvn_keystone2element_3D::mode_2d_warp;
    if (ImGui::BeginCombo("View", element3d_view_labels[shown].utf8_string().c_str())) {
        for (std::size_t item = 0; item < element3d_view_labels.size(); ++item) {
            const int k = static_cast<int>(item);
            if (ImGui::Selectable(element3d_view_labels[k].utf8_string().c_str(), k == shown))
                element.interaction_mode = kvn_keystone2element_3D::mode_2d_warp + k;
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();
}

void element3d_warp_panel(kvn_keystone2element_3D& element) {
    if (ImGui::Button("Reset 2D Warp")) element.reset_2d_warp();
    ImGui::Separator();
    // The base class is named on purpose: a plain call would reach the 3D element's own
    // draw_geometry_panel(), which draws this panel again without end.
    element.kvn_keystone2element::draw_geometry_panel();
    ImGui::Separator();
}

// "Position Vertex": exclusive input for placing the vertex, the pointer
// over its stored place when asked, the popup closed.
void element3d_position_vertex(kvn_keystone2element_3D& element, const t_selected_vertex& vertex, bool warp_pointer) {
    element.grab_input(true);
    if (warp_pointer) {
        const kvn_rect& screen = element.get_screen_rect();
        const double x = screen.x1 + (screen.x2 - screen.x1) * vertex.p2D_x;
        // The stored y is a fraction counted from y1, while the pointer position is taken from the
        // opposite edge of the canvas, hence the subtraction. With a canvas height of 1000, y1 =
        // 200, y2 = 600 and a fraction of 0.25, the point is 300 and the pointer goes to 700.
        const double y = kvn_shell::canvas_height() - (screen.y1 + (screen.y2 - screen.y1) * vertex.p2D_y);
        warp_mouse_pointer(wxPoint(static_cast<int>(x), static_cast<int>(y)));
    }
    ImGui::CloseCurrentPopup();
}

void element3d_calibrate_panel(kvn_keystone2element_3D& element, kvn_keystone2element_3D_panel_state& panel,
                               float scale) {
    kvn_imgui_help_marker("1. Select four or more object edge vertices\n2. Position vertices in output \n3. Calibrate");
    // A copy taken once for the whole panel: the rows, the counts and the chosen vertex agree with
    // each other even when a button below changes the model's selection.
    const std::map<std::int32_t, t_selected_vertex> selected = element.get_model().get_selected_vertices(true);
    const int positioned = kvn_widget3D_camera::count_positioned(selected);
    element3d_count("Selected", static_cast<int>(selected.size()));
    ImGui::SameLine();
    element3d_count("Positioned", positioned);

    int row = 0;
    for (const auto& [vertex, entry] : selected) {
        if (row > 0) ImGui::SameLine();
        // Rows are stored from 0 and labelled from 1. Clicking one also makes its vertex current,
        // which is what a later click or arrow key in the element then moves.
        if (ImGui::RadioButton(std::to_string(row + 1).c_str(), &panel.chosen_row, row)) element.select_vertex(vertex);
        ++row;
    }
    const std::optional<std::int32_t> chosen = element3d_row_vertex(selected, panel.chosen_row);

    ImGui::PushItemWidth(scale * 140.0f);
    // The button is drawn even without a valid row; it then has no effect, and at() below is
    // reached only with a vertex that is in the map.
    if (ImGui::Button("Position Vertex") && chosen)
        element3d_position_vertex(element, selected.at(*chosen), panel.warp_pointer);
    ImGui::SameLine();
    ImGui::Checkbox("Warp Pointer", &panel.warp_pointer);
    if (ImGui::Button("Deselect Vertex") && chosen) {
        element.get_model().deselect_vertex(*chosen);
        // The current vertex is dropped as well, so that it cannot go on naming a vertex that has
        // just left the selection.
        element.clear_current_vertex();
    }
    if (ImGui::Button("Clear Selection")) {
        element.get_model().clear_selected_vertices();
        element.clear_current_vertex();
    }
    // With fewer than four positioned vertices the button is not drawn at all. It calibrates with
    // automatic off, whereas placing a vertex or moving it by key calibrates with automatic on.
    if (positioned >= 4 && ImGui::Button("Calibrate")) {
        element.calibrate_projector(false);
        element.clear_current_vertex();
    }
    ImGui::PopItemWidth();
    ImGui::Separator();
}

void element3d_slot_content(t_facet_content_slot& content, float scale) {
    ImGui::RadioButton("Render Output", &content.render_track_layer, t_facet_content_slot::shows_master_output);
    ImGui::RadioButton("Track Output", &content.render_track_layer, t_facet_content_slot::shows_track);
    ImGui::RadioButton("Layer Output", &content.render_track_layer, t_facet_content_slot::shows_layer);
    ImGui::PushItemWidth(scale * 80.0f);
    // Shown from 1, stored from 0.
    if (content.render_track_layer > t_facet_content_slot::shows_master_output) {
        int track = content.track_index + 1;
        // A track_index of 0 appears as 1, and choosing 4 stores 3. The stored index is written
        // only when the slider reports a change.
        if (kvn_imgui_slider_int("Track", &track, 1, 4, "%d", 0)) content.track_index = track - 1;
    }
    if (content.render_track_layer > t_facet_content_slot::shows_track) {
        int layer = content.layer_index + 1;
        if (kvn_imgui_slider_int("Layer", &layer, 1, 16, "%d", 0)) content.layer_index = layer - 1;
    }
    ImGui::PopItemWidth();
}

void element3d_facets_panel(kvn_keystone2element_3D& element, float scale) {
    for (std::uint32_t slot = 0; slot < element.facet_assignment_slot_count; ++slot) {
        const int index = static_cast<int>(slot);
        // The radio button writes current_slot directly. It is the slot that assign_picked_facet()
        // paints with and whose content is edited below the list.
        ImGui::RadioButton(("Slot " + std::to_string(index)).c_str(), &element.current_slot, index);
        ImGui::SameLine();
        const std::array<std::uint8_t, 4> rgba = kvn_keystone2element_3D::slot_colour(index);
        const ImVec4 colour(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
        // The swatches share one blank label, so the slot number serves as their ID; without it
        // ImGui would take them for the same button.
        ImGui::PushID(index);
        // The same colour for all three states keeps the swatch from changing under the mouse. The
        // pop below must match these three pushes.
        ImGui::PushStyleColor(ImGuiCol_Button, colour);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
        ImGui::Button("  ");
        ImGui::PopStyleColor(3);
        ImGui::PopID();
    }
    ImGui::Separator();
    element3d_slot_content(element.facet_content[element.current_slot], scale);
    ImGui::Separator();
}

void element3d_setup_panel(kvn_keystone2element_3D& element, float scale) {
    constexpr const char* contents[] = {"White Raster", "Black Raster", "Render Output"};
    ImGui::PushItemWidth(scale * 100.0f);
    // The preview values are used as consecutive numbers starting at the white raster, in the
    // order of the labels. The clamp keeps an unexpected stored value from indexing outside the
    // three labels.
    const int shown =
        std::clamp(element.keystone3D_element_preview_texture - kvn_keystone2element_3D::preview_white_raster, 0, 2);
    if (ImGui::BeginCombo("Content", contents[shown])) {
        for (int k = 0; k < 3; ++k) {
            if (ImGui::Selectable(contents[k], k == shown))
                element.keystone3D_element_preview_texture = kvn_keystone2element_3D::preview_white_raster + k;
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();
    ImGui::RadioButton("Use UV from .obj ", &element.current_projector_mode, kvn_keystone2element_3D::uv_from_model);
    ImGui::RadioButton("Use UV from Texture Mapping Object", &element.current_projector_mode,
                       kvn_keystone2element_3D::uv_from_projector);
    const std::string show = translate("Show ").utf8_string();
    // The check box is offered only while the UV projector is in use, which is also the condition
    // under which render_lit_preview() draws the shape and pick_channel_0() makes it pickable.
    if (element.current_projector_mode == kvn_keystone2element_3D::uv_from_projector)
        ImGui::Checkbox((show + translate("UV Projector").utf8_string()).c_str(),
                        &element.show_texture_projection_shape);
    ImGui::Checkbox((show + translate("Video Projector").utf8_string()).c_str(), &element.show_projector_with_target);
    element.get_projector().draw_camera_panel();
    element.get_model().draw_transform_panel();
    element.get_uv_projector().draw_transform_panel();
    ImGui::Separator();
}

}  // namespace

// Red repeats every 2 slots, green every 4 and blue every 8, so slots 0 to 7 differ and slot 8
// looks like slot 0. Slot 1 gives 127, 63, 31 and slot 7 gives 127, 191, 223. The remainder stays
// below 2, so a channel stays below 255.
std::array<std::uint8_t, 4> kvn_keystone2element_3D::slot_colour(std::int32_t slot) {
    const auto channel = [slot](double share) {
        return static_cast<std::uint8_t>(static_cast<int>(std::fmod(slot * share, 2.0) * 127.5));
    };
    return {channel(1.0), channel(0.5), channel(0.25), 255};
}

void kvn_keystone2element_3D::draw() {
    if (get_screen_rect().width() == 0.0f) {
        // The first frame measures the rectangle the mouse reaches.
        kvn_widget::draw();
        render_flags |= render_preview;
    }
    kvn_widget::draw();
    {
        const gl_depth_offset_scope nearer(0.0001f);
        // The scene views show the picture that the last preview pass left in preview_tex, with
        // the markers drawn over it. The 2D warp leaves the drawing to the base element.
        if (is_scene_view()) {
            matrix_mode_modelview();
            push_matrix();
            draw_transformed(false);
            draw_textured_rect(get_bbox(), 1.0, 1.0, preview_tex);
            pop_matrix();
            draw_vertex_markers();
        } else {
            kvn_keystone2element::draw();
        }
    }
    draw_popup();
}

void kvn_keystone2element_3D::draw_popup() {
    // Drawn from the views' GL drawing, which may run without an ImGui frame.
    if (ImGui::GetCurrentContext() == nullptr || !ImGui::GetCurrentContext()->WithinFrameScope) return;
    // This must stay the same name that open_popup() requests, since ImGui finds the popup by it.
    const std::string name = get_display_name().utf8_string();
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(400.0f, 500.0f));
    if (!ImGui::BeginPopup(name.c_str())) return;
    std::array<char, element3d_name_size> buffer{};
    const std::string text = keystone_element_name.utf8_string();
    // The cut must not split a UTF-8 character. If a two-byte character takes bytes 2046 and 2047
    // of a long name, the first length is 2047; the byte there is a continuation byte, so the
    // length drops to 2046 and the whole character is left out. The zeroed buffer supplies the
    // terminator.
    std::size_t length = std::min(text.size(), buffer.size() - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::copy_n(text.begin(), length, buffer.begin());
    if (ImGui::InputText("##Expression", buffer.data(), buffer.size())) rename(wxString::FromUTF8(buffer.data()));
    draw_geometry_panel();
    ImGui::EndPopup();
}

void kvn_keystone2element_3D::draw_geometry_panel() {
    const float scale = get_dpi_scale();
    element3d_view_combo(*this, scale);
    // Asked after the combo has been drawn, so a view chosen in this frame already decides which
    // panel and buttons follow.
    const bool scene = is_scene_view();
    if (scene) {
        ImGui::SameLine();
        kvn_imgui_help_marker("Ctrl: Pan\nShift: Zoom\nMousewheel: Zoom\n");
        ImGui::Separator();
    }
    switch (interaction_mode) {
        case mode_2d_warp: element3d_warp_panel(*this); break;
        case mode_calibrate: element3d_calibrate_panel(*this, editor_link().element3d_panel_state(), scale); break;
        case mode_facets: element3d_facets_panel(*this, scale); break;
        case mode_setup: element3d_setup_panel(*this, scale); break;
        default: break;
    }
    if (scene && ImGui::Button("Reset View")) reset_view();
    // The preview is redrawn every frame while the panel shows.
    render_flags |= render_preview;
    if (scene) draw_delete_button();
}

std::vector<wxString> kvn_keystone2element_3D::build_monitor_list(const std::vector<kvn_monitor_info>& monitors,
                                                                  std::pair<int, int> render_size) {
    std::vector<wxString> texts;
    for (std::size_t number = 0; number < monitors.size(); ++number) {
        const wxRect& geometry = monitors[number].geometry;
        int width = geometry.width;
        int height = geometry.height;
        wxString name(monitors[number].device_name);
        // The first entry stands for a simulation: it shows the render size instead of the
        // monitor's own size but keeps the monitor's position. With a render size of 1920 by 1080
        // at the origin it begins "1: 1920x1080 at 0x0". No monitors give an empty list, without
        // this entry.
        if (number == 0) {
            name = translate("Simulate with render size");
            width = render_size.first;
            height = render_size.second;
        }
        texts.push_back(wxString::Format("%u: %dx%d at %dx%d ", static_cast<unsigned>(number + 1), width, height,
                                         geometry.x, geometry.y) +
                        name);
    }
    return texts;
}

void kvn_keystone2element_3D::draw_output_select_panel(kvn_keystone2element_3D_panel_state& panels, kvn_config& config,
                                                       const std::vector<kvn_monitor_info>& monitors,
                                                       std::pair<int, int> render_size, kvn_modal_dialogs* dialogs) {
    const float scale = get_dpi_scale();
    // The setting is read once and then kept in the shared panel state; a later choice updates
    // both, so they stay in step without reading the setting in every frame.
    if (!panels.monitor_index) {
        panels.monitor_index = config.get(kvn_settings::keystone_widget3d_monitordefault);
    }
    int& monitor_index = *panels.monitor_index;

    ImGui::PushItemWidth(scale * 150.0f);
    ImGui::TextUnformatted(translate("Select output").utf8_string().c_str());
    const std::vector<wxString> texts = build_monitor_list(monitors, render_size);
    // The stored number can point past the list, for example when fewer monitors are connected.
    // The combo then shows an empty text, and the number is kept until another entry is chosen.
    const bool listed = monitor_index >= 0 && static_cast<std::size_t>(monitor_index) < texts.size();
    const std::string shown = listed ? texts[static_cast<std::size_t>(monitor_index)].utf8_string() : std::string();
    if (ImGui::BeginCombo("##calibration_monitor", shown.c_str())) {
        for (std::size_t index = 0; index < texts.size(); ++index) {
            if (ImGui::Selectable(texts[index].utf8_string().c_str(), static_cast<int>(index) == monitor_index)) {
                monitor_index = static_cast<int>(index);
                config.set_int(kvn_settings::keystone_widget3d_monitordefault.section,
                               kvn_settings::keystone_widget3d_monitordefault.key, monitor_index);
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(scale * 120.0f);
    ImGui::TextUnformatted(translate("Select 3D Object").utf8_string().c_str());
    const wxString path = default_model_path(config);
    // Edits of the field are not stored: the button chooses the model.
    std::array<char, 2048> buffer{};
    const std::string text = path.utf8_string();
    // copy() writes no terminator. Leaving the last byte of the zeroed buffer alone ends the text
    // even when the path is cut to 2047 bytes.
    text.copy(buffer.data(), buffer.size() - 1);
    ImGui::InputText("##abc", buffer.data(), buffer.size());
    ImGui::SameLine();
    // Without dialogs the button is still drawn but does nothing.
    if (ImGui::Button("...") && dialogs) element3d_choose_model(*dialogs, config, path);
    ImGui::PopItemWidth();
}
