/*
 * Draws the placement gizmo of a 3D object, answers its mouse events and shows its placement as
 * numbers. Drawing and picking walk the same parts under the same matrix, so the pick agrees with
 * the picture. A picked object id is turned back into a part, which goes with the mouse position
 * to transform, the placement that drags, panel and XML share. Picking saves and restores the
 * model-view matrix itself, while draw_parts leaves the changed matrix to its caller.
 */
#include "keystone/3d/kvn_widget3D_translation_handle.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <tinyxml.h>

#include <cmath>
#include <exception>
#include <string>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_color.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"

namespace {

// The part files below skin/objects, in the order of t_part (x arrow
// first).
constexpr const char* handle_part_files[7] = {"handle_x.obj",     "handle_y.obj",    "handle_z.obj",
                                              "handle_scale.obj", "handle_xrot.obj", "handle_yrot.obj",
                                              "handle_zrot.obj"};

constexpr float handle_parts_degrees_per_radian = 57.29578f;
constexpr float handle_parts_radians_per_degree = 0.017453292f;
// The parts' size against the view's height at their distance.
constexpr float handle_parts_screen_size = 0.1125f;

// Part values count from 1 with the x arrow, so the scale knob, value 4, sits in slot 3. A caller
// has to rule out none first, because it has no slot.
std::size_t handle_part_index(kvn_handle_transform::t_part part) { return static_cast<std::size_t>(part) - 1; }

// A translated label with its hidden ImGui id.
std::string handle_panel_label(const char* text, int id) {
    // ImGui hides the text from ## on but still hashes it into the id, so two controls with equal
    // translations stay distinct. Close with id 9 becomes Close##9.
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

// Widgets may be submitted only inside a running frame. Testing the context first keeps the flag
// from being read through a null pointer.
bool handle_imgui_frame_running() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetCurrentContext()->WithinFrameScope;
}

}  // namespace

kvn_widget3D_translation_handle::kvn_widget3D_translation_handle() : kvn_3D_selectable_group_member(nullptr) {
    build_parts();
}

// The member base is virtual, so the most derived class initialises it: a subclass has to pass the
// owner to that base itself, or the one given here is ignored.
kvn_widget3D_translation_handle::kvn_widget3D_translation_handle(kvn_3D_selectable_group* owner)
    : kvn_3D_selectable_group_member(owner) {
    build_parts();
}

// Defined here because destroying the parts needs their complete class, which the header only
// forward declares.
kvn_widget3D_translation_handle::~kvn_widget3D_translation_handle() = default;

// The parts array owns the parts, while group_members gets plain pointers to them, so a part must
// not be replaced without updating that list. The file table has to keep the array's length and
// order, since the slot decides which t_part a file stands for.
void kvn_widget3D_translation_handle::build_parts() {
    transform.reset_to_default();
    const std::string folder = working_dir_path("skin/objects/").utf8_string();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i] = std::make_unique<kvn_3D_selectable_group_member_obj>(this, folder + handle_part_files[i]);
        group_members.push_back(parts[i].get());
    }
}

// With the depth test off a later part covers an earlier one, so the order decides what is on top,
// and the scale knob comes last. A ring whose bit is missing is neither drawn nor pickable: mask 5
// leaves the y and z rings.
template <class F>
void kvn_widget3D_translation_handle::for_each_shown_part(F&& call) {
    const auto part = [&](t_part p) { call(*parts[handle_part_index(p)]); };
    part(t_part::x_arrow);
    if (part_mask & ring_x_bit) part(t_part::x_ring);
    part(t_part::y_arrow);
    if (part_mask & ring_y_bit) part(t_part::y_ring);
    part(t_part::z_arrow);
    if (part_mask & ring_z_bit) part(t_part::z_ring);
    part(t_part::scale_knob);
}

void kvn_widget3D_translation_handle::render_picking() {
    // The push below acts on whichever matrix stack is current, so the model-view stack is
    // selected first.
    matrix_mode_modelview();
    push_matrix();
    apply_parts_placement();
    {
        const gl_capability_guard texture(GL_TEXTURE_2D, false);
        const gl_capability_guard depth(GL_DEPTH_TEST, false);
        for_each_shown_part([](kvn_3D_selectable_group_member_obj& part) { part.render_picking(); });
    }
    pop_matrix();
}

wxString kvn_widget3D_translation_handle::get_label() const { return translate("3D Object"); }

bool kvn_widget3D_translation_handle::toggle_panel() {
    panel_open = !panel_open;
    return panel_open;
}

t_eventreceiver_event_result kvn_widget3D_translation_handle::handle_event(wxMouseEvent event) {
    if (event.LeftDown()) {
        // The start is recorded whether or not a part is under the cursor; the part is looked up
        // later, on each motion.
        const auto [x, y] = get_mouse_position_gl();
        transform.begin_drag(x, y);
        return t_eventreceiver_event_result::event_not_consumed;
    }
    if (event.RightUp()) {
        toggle_panel();
        return t_eventreceiver_event_result::event_consumed;
    }
    if (event.Dragging()) {
        // Looked up anew on each motion from the last pick. The id of a foreign object yields
        // none, which leaves the event to other receivers.
        const t_part part = part_of_object(static_cast<std::uint32_t>(picked_object_id()));
        if (part == t_part::none) return t_eventreceiver_event_result::event_not_consumed;
        const auto [x, y] = get_mouse_position_gl();
        transform.drag_to(part, x, y);
        return t_eventreceiver_event_result::event_consumed;
    }
    return t_eventreceiver_event_result::event_not_consumed;
}

void kvn_widget3D_translation_handle::draw() { draw_parts(); }

void kvn_widget3D_translation_handle::save(TiXmlNode& parent) const {
    kvn_3D_selectable_object::save(parent);
    transform.save_xml(parent);
}

void kvn_widget3D_translation_handle::load(const TiXmlElement& element) { load_xml(element); }

void kvn_widget3D_translation_handle::load_xml(const TiXmlElement& element) {
    try {
        transform.load_xml(element);
        // Reached only when the placement was read without an exception; otherwise the selection
        // is left as it was.
        if (const TiXmlElement* selection = element.FirstChildElement("SelectableObject3D"))
            kvn_3D_selectable_object::load(*selection);
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS002: Cannot load kvn_widget3D_translation_handle. Possibly corrupted file.");
    }
}

void kvn_widget3D_translation_handle::on_pick_enter() { grab_mouse(); }

void kvn_widget3D_translation_handle::on_pick_leave() { release_mouse(); }

void kvn_widget3D_translation_handle::apply_transform(bool with_scale) const {
    mult_matrix(transform.placement(with_scale));
}

// The object's own scale is left out so that it can't stretch the parts. The move to the pivot
// must come before apply_handle_scale, which measures the eye's distance to whatever origin the
// matrix has at that moment.
void kvn_widget3D_translation_handle::apply_parts_placement() {
    apply_transform(false);
    const t_vec4& pivot = transform.get_pivot();
    translate_matrix(pivot[0], pivot[1], pivot[2]);
    apply_handle_scale();
}

void kvn_widget3D_translation_handle::draw_parts() {
    // The parts use the fixed-function pipeline, so the bound shader program is remembered,
    // switched off and put back for the caller's further drawing.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glUseProgram(0);
    apply_parts_placement();
    {
        const gl_capability_guard texture(GL_TEXTURE_2D, false);
        const gl_capability_guard depth(GL_DEPTH_TEST, false);
        set_color(kvn_color{0.3137255f, 0.64705884f, 0.94509804f, 1.0f});
        for_each_shown_part([](kvn_3D_selectable_group_member_obj& part) { part.draw(); });
    }
    glUseProgram(static_cast<GLuint>(program));
}

void kvn_widget3D_translation_handle::apply_handle_scale() {
    // The eye's distance from the current origin.
    const kvn_mat4 eye = mat4_inverse(get_matrix_copy(GL_MODELVIEW_MATRIX));
    // The last column of the inverse model-view matrix is the eye's position in current
    // coordinates, so its length is the distance.
    const float distance = std::sqrt(eye[12] * eye[12] + eye[13] * eye[13] + eye[14] * eye[14]);
    // Half the vertical field of view.
    const kvn_mat4 projection = get_matrix_copy(GL_PROJECTION_MATRIX);
    // For a symmetric perspective, projection[5] is the cotangent of half the vertical angle: a
    // value of 1 gives 45 degrees, doubled here to 90.
    const float field_of_view = std::atan(1.0f / projection[5]) * handle_parts_degrees_per_radian * 2.0f;
    const float half_angle = field_of_view / 2.0f * handle_parts_radians_per_degree;
    // Growing with the distance cancels the perspective shrinking. With projection[5] at 1, a
    // distance of 10 gives 0.5625 and a distance of 20 gives 1.125.
    const float s = handle_parts_screen_size * distance / (2.0f * std::tan(half_angle));
    scale_matrix(s, s, s);
}

void kvn_widget3D_translation_handle::draw_panel_window() {
    if (!panel_open || !handle_imgui_frame_running()) return;
    const std::string title = get_name();
    // ImGui keeps a window's record after its first Begin, so later openings under the same title
    // stay where the user left them.
    const bool is_new = ImGui::FindWindowByName(title.c_str()) == nullptr;
    if (is_new) {
        const auto [x, y] = get_mouse_position();
        // The negative pivot shifts the window right and down by half its size: with the mouse at
        // (300, 300), a 200 x 100 window gets its corner at (400, 350).
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Always,
                                ImVec2(-0.5f, -0.5f));
    }
    if (ImGui::Begin(title.c_str())) {
        // Applies to the next item submitted, so the collapsing header has to stay the first item
        // of draw_transform_panel.
        if (is_new) ImGui::SetNextItemOpen(true);
        draw_transform_panel();
        if (ImGui::Button(handle_panel_label("Close", 9).c_str())) {
            // Close hides the gizmo as well, whereas toggle_panel flips the panel alone.
            show_handle = false;
            panel_open = false;
        }
    }
    // End is due even when Begin returned false, as it does for a collapsed window.
    ImGui::End();
}

void kvn_widget3D_translation_handle::draw_transform_panel() {
    // Several handles' panels may share one window (the 3D element shows
    // the model's and the texture projector's): each keeps its own ids.
    ImGui::PushID(this);
    if (ImGui::CollapsingHeader((get_label() + "##1").utf8_string().c_str())) {
        // The fields edit a copy, which reaches the transform only after a change; w is carried
        // over untouched.
        const t_vec4& position = transform.get_position();
        float edited_position[3] = {position[0], position[1], position[2]};
        if (ImGui::DragFloat3(handle_panel_label("Position", 2).c_str(), edited_position, 0.01f, -10.0f, 10.0f, "%.3f"))
            transform.edit_position({edited_position[0], edited_position[1], edited_position[2], position[3]});
        const t_vec4& scale = transform.get_scale();
        float edited_scale[3] = {scale[0], scale[1], scale[2]};
        if (ImGui::DragFloat3(handle_panel_label("Scale", 3).c_str(), edited_scale, 0.01f, 0.001f, 10.0f, "%.3f"))
            transform.edit_scale({edited_scale[0], edited_scale[1], edited_scale[2], scale[3]});
        std::array<float, 3> angles = transform.rotation_angles();
        ImGui::DragFloat3(handle_panel_label("Rotation", 4).c_str(), angles.data(), 1.0f, -90.0f, 90.0f, "%.3f");
        // Passed back on each frame with the header open, edited or not, unlike position and
        // scale.
        transform.set_rotation_angles(angles);

        unsigned char auto_scale_byte = auto_scale ? 1 : 0;
        // The checkbox works on a byte, so the flag is copied in and out. It lives outside
        // transform, hence the explicit change mark.
        if (kvn_imgui_checkbox(handle_panel_label("Auto Scale", 5).c_str(), auto_scale_byte)) {
            auto_scale = auto_scale_byte != 0;
            mark_changed();
        }
        ImGui::SameLine();
        unsigned char auto_center_byte = auto_center ? 1 : 0;
        if (kvn_imgui_checkbox(handle_panel_label("Auto Center", 6).c_str(), auto_center_byte)) {
            auto_center = auto_center_byte != 0;
            mark_changed();
        }
        ImGui::SameLine();
        if (ImGui::Button(handle_panel_label("Reset", 7).c_str())) reset_to_default();
        ImGui::Checkbox(handle_panel_label("Show handle", 8).c_str(), &show_handle);
        if (extra_panel) extra_panel();
    }
    ImGui::PopID();
}

kvn_handle_transform::t_part kvn_widget3D_translation_handle::part_of_object(std::uint32_t object_id) const {
    if (object_id == 0) return t_part::none;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Undoes handle_part_index: slot 0 gives value 1, the x arrow, and slot 6 gives value 7,
        // the z ring.
        if (parts[i]->get_object_id() == object_id) return static_cast<t_part>(i + 1);
    }
    return t_part::none;
}

const kvn_3D_selectable_group_member_obj* kvn_widget3D_translation_handle::get_part(t_part part) const {
    return part == t_part::none ? nullptr : parts[handle_part_index(part)].get();
}
