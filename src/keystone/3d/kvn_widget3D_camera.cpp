/*
 * Keeps a projector's pose in two translation handles, with a field of view and an aspect ratio
 * beside them, and turns these into matrices, a frustum in the preview and an ImGui panel. Nothing
 * derived is cached: eye, target and up are read from the handles whenever a matrix is built, so
 * loading, calibration and the panel work by moving the handles. The eye handle's rotation also
 * carries the up direction, which ties set_up(), align_handles() and view_matrix() together.
 */
#include "keystone/3d/kvn_widget3D_camera.h"

#include <GL/glew.h>

#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/defs.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gldraw/kvn_view_frustum.h"
#include "foundation/math/kvn_color.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"
#include "keystone/3d/kvn_projector_calibration.h"
#include "keystone/3d/kvn_widget3D_translation_handle.h"

namespace {

using t_camera_vec4 = std::array<float, 4>;

const char* const camera_load_failure = "LS002: Cannot load Filebased3DCamera. Possibly corrupted file.";

const kvn_color frustum_line_color(0.6f, 0.0f, 0.0f, 1.0f);
const kvn_color frustum_fill_color(1.0f, 0.0f, 0.0f, 0.5f);

// Depths at which the drawn frustum begins and ends. They shape only the picture; the matrices
// from compute_view_matrix() have their own near and far planes.
constexpr float frustum_near = 0.2f;
constexpr float frustum_far = 0.8f;

vec3f camera_xyz(const t_camera_vec4& v) { return {v[0], v[1], v[2]}; }

// A translated label with its fixed hidden ImGui id.
std::string camera_label(const char* english, int id) {
    // ImGui shows what stands before "##" but hashes the whole string into the id, so "FOV##3"
    // shows as "FOV" and labels with the same translation stay distinct by number.
    return (translate(english) + "##" + wxString::Format("%d", id)).utf8_string();
}

// The attribute as a number when it is there: false, value untouched, when
// it is missing; NaN when it holds no number.
bool camera_attribute(const TiXmlElement& element, const char* name, double& value) {
    double read = 0.0;
    // TinyXML has a separate answer for text that is not a number; it becomes NaN, which
    // load_attributes() refuses through isfinite().
    const int answer = element.QueryDoubleAttribute(name, &read);
    if (answer == TIXML_NO_ATTRIBUTE) return false;
    value = answer == TIXML_SUCCESS ? read : std::numeric_limits<double>::quiet_NaN();
    return true;
}

}  // namespace

// The reset values are recorded and the start positions stored as defaults before reset() runs,
// because reset() reads them back before it sets pivots and rings.
kvn_widget3D_camera::kvn_widget3D_camera()
    : eye_handle(std::make_unique<kvn_widget3D_translation_handle>(this)),
      target_handle(std::make_unique<kvn_widget3D_translation_handle>(this)) {
    const std::string marker_path = working_dir_path("skin/objects/handle_scale.obj").utf8_string();
    for (auto& marker : spare_markers) marker = std::make_unique<kvn_3D_selectable_group_member_obj>(this, marker_path);
    fov_reset = fov;
    aspect_reset = aspect;
    eye_handle->set_position({0.5f, 1.0f, 10.0f, 0.0f});
    target_handle->set_position({0.5f, 0.5f, 5.0f, 0.0f});
    eye_handle->store_as_default();
    target_handle->store_as_default();
    reset();
}

// Defined here, where the handle and marker types are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
kvn_widget3D_camera::~kvn_widget3D_camera() = default;

void kvn_widget3D_camera::render_picking() {
    if (show_handles) {
        eye_handle->render_picking();
        target_handle->render_picking();
    }
    // draw() adds the handles while show_handles is set, so the flag is lowered for the base
    // class's pass and then put back. Otherwise the handles could be picked as the frustum.
    const bool shown = show_handles;
    show_handles = false;
    kvn_3D_selectable_object::render_picking();
    show_handles = shown;
}

wxString kvn_widget3D_camera::get_label() const { return translate("Video Projector"); }

t_eventreceiver_event_result kvn_widget3D_camera::handle_event(wxMouseEvent event) {
    if (event.ButtonDClick()) toggle_handles();
    if (event.RightUp()) panel_open = true;
    if (event.LeftUp()) align_handles();
    return t_eventreceiver_event_result::event_not_consumed;
}

void kvn_widget3D_camera::save(TiXmlNode& parent) const {
    TiXmlElement element("Filebased3DCamera");
    TiXmlElement* e = &element;
    xml_put_float(xml_put_float(e, {"FOV", &fov}), {"aspect", &aspect});
    // The order carries the meaning: both handles are stored as ObjectHandle3D, and load() takes
    // the first for the eye. InsertEndChild() stores a copy, so the local element may go out of
    // scope.
    eye_handle->save(element);
    target_handle->save(element);
    parent.InsertEndChild(element);
}

void kvn_widget3D_camera::load(const TiXmlElement& element) {
    try {
        // The target is looked for only after the eye, so a file with a single handle leaves the
        // target alone. The attributes come last, hence a refused FOV does not undo handles
        // already loaded.
        if (const TiXmlElement* eye = element.FirstChildElement("ObjectHandle3D")) {
            eye_handle->load(*eye);
            if (const TiXmlElement* target = eye->NextSiblingElement("ObjectHandle3D")) target_handle->load(*target);
        }
        load_attributes(element);
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR(camera_load_failure);
    }
}

void kvn_widget3D_camera::load_attributes(const TiXmlElement& element) {
    // Both are checked before either is taken: a garbled one keeps both.
    double read_fov = fov;
    double read_aspect = aspect;
    const bool has_fov = camera_attribute(element, "FOV", read_fov);
    const bool has_aspect = camera_attribute(element, "aspect", read_aspect);
    // Strictly between 0 and 180, because a perspective projection rests on the tangent of half
    // the angle, and at 180 that is tan 90, which has no finite value.
    const bool fov_ok = std::isfinite(read_fov) && read_fov > 0.0 && read_fov < 180.0;
    const bool aspect_ok = std::isfinite(read_aspect) && read_aspect > 0.0;
    // Only an attribute that is present can refuse the load. With FOV="45" and aspect="-1" both
    // old values stay; with FOV="45" alone, fov becomes 45 and aspect is written back unchanged.
    if ((has_fov && !fov_ok) || (has_aspect && !aspect_ok)) {
        KVN_ERROR(camera_load_failure);
        return;
    }
    fov = static_cast<float>(read_fov);
    aspect = static_cast<float>(read_aspect);
}

void kvn_widget3D_camera::on_pick_enter() { grab_mouse(); }

void kvn_widget3D_camera::on_pick_leave() { release_mouse(); }

std::string kvn_widget3D_camera::get_name() const {
    return translate("Camera").utf8_string() + "##" + kvn_3D_selectable_object::get_name();
}

kvn_mat4 kvn_widget3D_camera::view_matrix() const { return mat4_look_at(get_eye(), get_target(), get_up()); }

void kvn_widget3D_camera::compute_view_matrix(kvn_mat4& projection, kvn_mat4& view) const {
    projection = kvn_projector_calibration::projection(fov, aspect);
    view = view_matrix();
}

void kvn_widget3D_camera::draw_frustum_shape() {
    kvn_gl.LineWidth(4.0f);
    const gl_capability_guard texture(GL_TEXTURE_2D, false);
    // Enabled only when it was off, and disabled again only then, so a caller that had the vertex
    // array on keeps it. The line width is not saved this way: it is 1 afterwards.
    GLboolean had_vertex_array = GL_FALSE;
    glGetBooleanv(GL_VERTEX_ARRAY, &had_vertex_array);
    if (had_vertex_array == GL_FALSE) kvn_gl.EnableClientState(GL_VERTEX_ARRAY);
    matrix_mode_modelview();
    push_matrix();
    // Drawing in the projector's own frame, looking down -z.
    mult_matrix(mat4_inverse(view_matrix()));
    draw_view_frustum(fov, aspect, frustum_near, frustum_far, frustum_line_color, frustum_fill_color, true, true, true);
    kvn_gl.LineWidth(1.0f);
    pop_matrix();
    if (had_vertex_array == GL_FALSE) kvn_gl.DisableClientState(GL_VERTEX_ARRAY);
}

void kvn_widget3D_camera::draw_handles() {
    for (kvn_widget3D_translation_handle* handle : {eye_handle.get(), target_handle.get()}) {
        matrix_mode_modelview();
        push_matrix();
        handle->draw();
        // Set again so that the pop takes from the modelview stack even if the handle's drawing
        // left another matrix mode.
        matrix_mode_modelview();
        pop_matrix();
    }
}

void kvn_widget3D_camera::draw_frustum() {
    draw_frustum_shape();
    if (show_handles) draw_handles();
}

void kvn_widget3D_camera::draw_in_scene() {
    draw();
    if (!panel_open) return;
    // A pivot of -0.5 shifts the window right and down by half its size: with the mouse at (300,
    // 300), a window of 200 x 100 opens at (400, 350), clear of the cursor.
    ImGui::SetNextWindowPos(ImGui::GetIO().MousePos, ImGuiCond_Once, ImVec2(-0.5f, -0.5f));
    ImGui::Begin(get_name().c_str(), nullptr, ImGuiWindowFlags_NoFocusOnAppearing);
    // Applies to the next item only, the collapsing header that draw_camera_panel() begins with; a
    // widget put between them would use it up.
    if (ImGui::IsWindowAppearing()) ImGui::SetNextItemOpen(true);
    draw_camera_panel();
    if (ImGui::Button(camera_label("Close", 9).c_str())) {
        show_handles = false;
        panel_open = false;
    }
    ImGui::End();
}

void kvn_widget3D_camera::draw_camera_panel() {
    if (!ImGui::CollapsingHeader((get_label() + "##0").utf8_string().c_str())) return;
    const struct {
        const char* label;
        int id;
        kvn_widget3D_translation_handle* handle;
    } positions[] = {{"Camera", 1, eye_handle.get()}, {"Target", 2, target_handle.get()}};
    for (const auto& field : positions) {
        // A copy is edited and handed back only when ImGui reports an edit, so an idle panel does
        // not call set_position() every frame.
        t_camera_vec4 position = field.handle->get_position();
        if (ImGui::DragFloat3(camera_label(field.label, field.id).c_str(), position.data(), 0.01f, -10.0f, 10.0f,
                              "%.3f"))
            field.handle->set_position(position);
    }
    ImGui::PushItemWidth(get_dpi_scale() * 80.0f);
    ImGui::DragFloat(camera_label("FOV", 3).c_str(), &fov, 0.01f, 1.0f, 120.0f, "%.4f");
    ImGui::SameLine();
    ImGui::DragFloat(camera_label("Aspect", 4).c_str(), &aspect, 0.01f, 0.1f, 10.0f, "%.4f");
    if (ImGui::Checkbox(camera_label("Show handles", 5).c_str(), &show_handles)) changed = true;
    ImGui::PopItemWidth();
    if (ImGui::Button(camera_label("Reset Camera", 6).c_str())) reset();
}

bool kvn_widget3D_camera::take_changed() {
    // Stops at the first that answers: a handle not asked keeps its mark.
    const bool answer = changed || eye_handle->take_changed() || target_handle->take_changed();
    changed = false;
    return answer;
}

int kvn_widget3D_camera::count_positioned(const t_selection& selection) {
    return kvn_projector_calibration::count_positioned(selection);
}

bool kvn_widget3D_camera::has_enough_positioned(const t_selection& selection) {
    // Four or more, the same limit that calibrate_2D3D_openCV() puts on a user's request; change
    // the two together.
    return count_positioned(selection) > 3;
}

bool kvn_widget3D_camera::calibrate_2D3D_openCV(const t_selection& selection, const t_output_rect& output,
                                                bool automatic, kvn_modal_dialogs& dialogs, kvn_config& config) {
    const std::vector<kvn_projector_calibration::t_point> points =
        kvn_projector_calibration::positioned_points(selection);
    if (!automatic && points.size() < 4) {
        kvn_messagebox box(
            dialogs, config, nullptr,
            kvn_projector_calibration::not_enough_text(selection.size(), static_cast<int>(points.size())),
            kvn_projector_calibration::not_enough_caption(), wxOK);
        box.ShowModal();
        return false;
    }
    const kvn_projector_calibration::t_result result =
        kvn_projector_calibration::solve(points, output.width, output.height);
    if (!result.solved) {
        const std::string text = "M018: Cannot calibrate the projector: " + result.error;
        // Positioning a vertex calibrates on its own: a refusal then is a
        // note (fewer than four points is the usual one); the button's
        // refusal is the user's to see.
        if (automatic) {
            KVN_INFO(text);
        } else {
            KVN_ERROR(text);
        }
        return false;
    }
    // Reached only with a solved pose. set_eye() and set_target() also replace the handles'
    // defaults, so reset() returns to the calibrated positions.
    set_eye(result.eye);
    set_target(result.target);
    set_up(result.up);
    aspect = result.aspect;
    fov = result.fov;
    changed = true;
    return true;
}

void kvn_widget3D_camera::set_eye(const vec3f& position) {
    eye_handle->set_position({position.x, position.y, position.z, 0.0f});
    eye_handle->store_as_default();
}

void kvn_widget3D_camera::set_target(const vec3f& position) {
    target_handle->set_position({position.x, position.y, position.z, 0.0f});
    target_handle->store_as_default();
}

void kvn_widget3D_camera::set_up(const vec3f& up) {
    kvn_mat4 rotation = eye_handle->get_rotation();
    // Elements 4 to 6 are the second column in column-major order. The other columns are kept, so
    // the axes may not be at right angles until align_handles() rebuilds them.
    rotation[4] = up.x;
    rotation[5] = up.y;
    rotation[6] = up.z;
    eye_handle->set_rotation(rotation);
}

vec3f kvn_widget3D_camera::get_eye() const { return camera_xyz(eye_handle->get_position()); }

vec3f kvn_widget3D_camera::get_target() const { return camera_xyz(target_handle->get_position()); }

vec3f kvn_widget3D_camera::get_up() const {
    const kvn_mat4& rotation = eye_handle->get_rotation();
    return {rotation[4], rotation[5], rotation[6]};
}

void kvn_widget3D_camera::reset() {
    eye_handle->reset_to_default();
    target_handle->reset_to_default();
    fov = fov_reset;
    aspect = aspect_reset;
    eye_handle->set_pivot({0.0f, 0.0f, 0.3f, 0.0f});
    target_handle->set_pivot({0.0f, 0.0f, 0.3f, 0.0f});
    // The view takes its up direction from the eye handle's rotation, so turning the eye's ring
    // rolls the projector. The target's rotation has no part in the view.
    eye_handle->part_mask = kvn_widget3D_translation_handle::ring_z_bit;
    target_handle->part_mask = 0;
}

void kvn_widget3D_camera::set_fov(float value) {
    fov = value;
    changed = true;
}

void kvn_widget3D_camera::set_aspect(float value) {
    aspect = value;
    changed = true;
}

void kvn_widget3D_camera::toggle_handles() {
    show_handles = !show_handles;
    // Copied from show_handles, not flipped: if a right click opened the panel alone, the next
    // toggle shows the handles and keeps the panel.
    panel_open = show_handles;
    changed = true;
}

void kvn_widget3D_camera::align_handles() {
    // The inverse view matrix holds the projector's right, up and backward directions in its first
    // three columns. From the constructor's eye and target with up (0, 1, 0), the second is about
    // (0, 0.995, -0.0995), at right angles to the line of sight. The position and the bottom row
    // are then cleared, leaving a pure rotation.
    const kvn_mat4 axes = mat4_inverse(view_matrix());
    kvn_mat4 rotation = axes;
    rotation[3] = rotation[7] = rotation[11] = 0.0f;
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    eye_handle->set_rotation(rotation);
    target_handle->set_rotation(rotation);
}
