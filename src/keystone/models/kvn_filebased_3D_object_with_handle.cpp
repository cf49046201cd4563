/*
 * Holds one OBJ or SVG model and draws, picks, edits, loads and saves it under the placement of a
 * translation handle. The model class follows from the file extension, or from the child element
 * found in a keystone file, and the pivot is then set from the model's bounding box. Drawing and
 * picking share one pattern: push the modelview matrix, apply the placement, call the model, pop.
 * Vertex operations go straight to the model. Having no model is a normal state, which a failed
 * file load also leaves behind, so the methods test for it first.
 */
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"
#include "keystone/3d/kvn_3D_selectable_group_member_svg3D.h"

namespace {

// The extension of path without its dot, in lower case.
std::string holder_extension(const std::string& path) {
    // The extension comes with its dot: "Cube.OBJ" gives ".OBJ", then "OBJ", then "obj". A name
    // without an extension gives an empty string, which load refuses.
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // non-ASCII bytes become where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The model's operations through the base that declares them (the model
// class sees two bases with a load).
kvn_3D_selectable_object& holder_selectable(kvn_filebased_3D_selectable_group_member& model) { return model; }
kvn_filebased_3D_object& holder_file(kvn_filebased_3D_selectable_group_member& model) { return model; }

}  // namespace

kvn_filebased_3D_object_with_handle::kvn_filebased_3D_object_with_handle(kvn_config& config, kvn_modal_dialogs* dialogs,
                                                                         const kvn_3D_model_paths* paths)
    : kvn_3D_selectable_group_member(nullptr), config_(config), dialogs_(dialogs), paths_(paths) {
    // The callback captures this, so it may only be called while this object exists.
    extra_panel = [this] { open_file_dialog(); };
}

kvn_filebased_3D_object_with_handle::~kvn_filebased_3D_object_with_handle() {
    // The model was made with this holder as its owner, so it is deleted while the holder is still
    // whole. Virtual dispatch in a destructor ends at this class, which the qualified name makes
    // plain.
    kvn_filebased_3D_object_with_handle::load(std::string());
}

bool kvn_filebased_3D_object_with_handle::load(const std::string& path) {
    // The old model goes before the new path is examined, so a refused extension does not bring it
    // back.
    model.reset();
    if (path.empty()) return true;
    const std::string extension = holder_extension(path);
    if (extension == "obj") {
        model = std::make_unique<kvn_3D_selectable_group_member_obj>(this, std::string(), paths_);
    } else if (extension == "svg") {
        model = std::make_unique<kvn_3D_selectable_group_member_svg3D>(config_, this, std::string(), paths_);
    } else {
        return false;
    }
    if (holder_file(*model).load(path)) {
        place_pivot();
        return true;
    }
    model.reset();
    return false;
}

void kvn_filebased_3D_object_with_handle::place_pivot() {
    if (!model) return;
    // The gap above the top grows with the z scale: a top of 2 gives 2.05 at scale 1 and 2.2 at
    // scale 4.
    const double top = static_cast<double>(model->bbox_max.z) + 0.05 * static_cast<double>(get_scale()[2]);
    set_pivot({0.0f, 0.0f, static_cast<float>(top), 0.0f});
}

void kvn_filebased_3D_object_with_handle::render_picking() {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    apply_model_placement();
    model->render_picking();
    pop_matrix();
    // Runs after the pop, so the model's fit and centring do not act on the handle. The qualified
    // name reaches the handle's version; a plain call would recurse into this method.
    if (show_handle) kvn_widget3D_translation_handle::render_picking();
}

wxString kvn_filebased_3D_object_with_handle::get_label() const { return translate("3D Object"); }

t_eventreceiver_event_result kvn_filebased_3D_object_with_handle::handle_event(wxMouseEvent event) {
    if (kvn_widget3D_translation_handle::handle_event(event) == t_eventreceiver_event_result::event_consumed)
        return t_eventreceiver_event_result::event_consumed;
    if (event.ButtonDClick()) {
        show_handle = !show_handle;
        // Copies the new state instead of toggling its own, so handle and panel agree again after
        // a double click even if they differed before.
        panel_open = show_handle;
        mark_changed();
        return t_eventreceiver_event_result::event_consumed;
    }
    return t_eventreceiver_event_result::event_not_consumed;
}

void kvn_filebased_3D_object_with_handle::draw_selected() {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    apply_model_placement();
    model->draw_selected();
    pop_matrix();
}

void kvn_filebased_3D_object_with_handle::draw_facet_selection(int lookup_texture_edge_size) {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    apply_model_placement();
    model->draw_facet_selection(lookup_texture_edge_size);
    pop_matrix();
}

void kvn_filebased_3D_object_with_handle::render_facet_picking() {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    apply_model_placement();
    model->render_facet_picking();
    pop_matrix();
}

void kvn_filebased_3D_object_with_handle::render_vertex_picking() {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    apply_model_placement();
    model->render_vertex_picking();
    pop_matrix();
    if (show_handle) kvn_widget3D_translation_handle::render_picking();
}

void kvn_filebased_3D_object_with_handle::save(TiXmlNode& parent) const {
    TiXmlElement element("FilebasedObjectWithHandle3D");
    if (model) model->save(element);
    kvn_widget3D_translation_handle::save(element);
    // InsertEndChild adds a copy, so the element must have all its children before this call.
    parent.InsertEndChild(element);
}

void kvn_filebased_3D_object_with_handle::load(const TiXmlElement& element) {
    // Exceptions end here and are reported, not passed on. Whatever was set up before the throw
    // stays in place, and place_pivot is skipped.
    try {
        // An element with neither an OBJ nor an SVG child keeps the present model, because only
        // these two branches reset it.
        if (const TiXmlElement* obj = element.FirstChildElement("SelectableGroupMemberOBJObject3D")) {
            model.reset();
            model = std::make_unique<kvn_3D_selectable_group_member_obj>(this, std::string(), paths_);
            holder_selectable(*model).load(*obj);
        }
        if (const TiXmlElement* svg = element.FirstChildElement("SelectableGroupMemberSVGObject3D")) {
            model.reset();
            model = std::make_unique<kvn_3D_selectable_group_member_svg3D>(config_, this, std::string(), paths_);
            holder_selectable(*model).load(*svg);
        }
        if (const TiXmlElement* handle = element.FirstChildElement("ObjectHandle3D")) load_xml(*handle);
        // Comes last because it needs the model's bounding box and the scale as they stand after
        // reading.
        place_pivot();
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS002: Cannot load kvn_filebased_3D_object_with_handle. Possibly corrupted file.");
    }
}

std::string kvn_filebased_3D_object_with_handle::get_name() const {
    // "models/cube.obj" is shown as "cube.obj". Without a model the visible part is empty, and the
    // part from "##" on still tells objects apart.
    return std::filesystem::path(get_filename()).filename().string() + "##" + kvn_3D_selectable_object::get_name();
}

void kvn_filebased_3D_object_with_handle::set_highlighted_vertex(std::int32_t vertex) {
    if (model) model->set_highlighted_vertex(vertex);
}

void kvn_filebased_3D_object_with_handle::toggle_picked_vertex(bool* selected_before, bool* selected_after) {
    if (model) model->toggle_picked_vertex(selected_before, selected_after);
}

void kvn_filebased_3D_object_with_handle::clear_selected_vertices() {
    if (model) model->clear_selected_vertices();
}

void kvn_filebased_3D_object_with_handle::position_vertex(std::int32_t vertex, float p2D_x, float p2D_y,
                                                          const vec3f& model_position) {
    if (model) model->position_vertex(vertex, p2D_x, p2D_y, model_position);
}

void kvn_filebased_3D_object_with_handle::position_vertex(std::int32_t vertex, float p2D_x, float p2D_y) {
    // The negative test precedes the cast, which would turn -1 into a huge unsigned index.
    if (model && vertex >= 0)
        model->position_vertex(vertex, p2D_x, p2D_y, model->unique_vertex(static_cast<unsigned>(vertex)));
}

void kvn_filebased_3D_object_with_handle::deselect_vertex(std::int32_t vertex) {
    if (model) model->erase_selected_vertex(vertex);
}

void kvn_filebased_3D_object_with_handle::set_selected_vertices(
    const std::map<std::int32_t, t_selected_vertex>& vertices) {
    if (model) model->replace_selected_vertices(vertices);
}

std::map<std::int32_t, t_selected_vertex> kvn_filebased_3D_object_with_handle::get_selected_vertices(
    bool model_space) const {
    if (!model) return {};
    std::map<std::int32_t, t_selected_vertex> vertices = model->kvn_3D_selectable_object::get_selected_vertices();
    if (!model_space) {
        const kvn_mat4 placement = model_matrix();
        // Works on the local map, so the selection held by the model stays in model space.
        for (auto& [vertex, selected] : vertices) selected.position.transform(placement.data());
    }
    return vertices;
}

int kvn_filebased_3D_object_with_handle::get_uv_flag() const { return model ? model->uv_flag : 1; }

std::string kvn_filebased_3D_object_with_handle::get_filename() const {
    return model ? model->get_filename() : std::string();
}

void kvn_filebased_3D_object_with_handle::draw_model(bool with_handle) {
    if (!model) return;
    matrix_mode_modelview();
    push_matrix();
    // The inner push and pop confine the placement to the model, so panel and handle parts are
    // drawn without its fit and centring. The outer pair restores the caller's matrix after them.
    push_matrix();
    apply_model_placement();
    model->draw();
    pop_matrix();
    if (with_handle) {
        draw_panel_window();
        if (show_handle) draw_parts();
    }
    pop_matrix();
}

// In OpenGL's order the matrix multiplied last acts on the points first: the model is centred,
// then fitted, then placed by the handle. Centring therefore works in the model's own units, and
// swapping the steps would change the result.
void kvn_filebased_3D_object_with_handle::apply_model_placement() {
    apply_transform(true);
    if (!model) return;
    if (auto_scale) {
        // A fit_scale() of 0.1 gives a factor of 0.4, which brings an extent of 10 units to 4.
        const float fit = 4.0f * model->fit_scale();
        scale_matrix(fit, fit, fit);
    }
    if (auto_center) {
        const vec3f offset = model->centre_offset();
        translate_matrix(offset.x, offset.y, offset.z);
    }
}

void kvn_filebased_3D_object_with_handle::open_file_dialog() {
    // ImGui leaves the text from "##" on out of the label but counts it in the id, which keeps
    // this button distinct from another "Open file" in the same window.
    if (!ImGui::Button((translate("Open file") + "##843").utf8_string().c_str())) return;
    if (dialogs_ == nullptr) return;
    // Cancelling yields no path and keeps the present model; a chosen path goes to load, which
    // drops that model even when the new file fails.
    if (const std::optional<wxString> path =
            ask_model_path(*dialogs_, translate("Open file"), wxString::FromUTF8(get_filename())))
        load(path->utf8_string());
}

std::optional<wxString> kvn_filebased_3D_object_with_handle::ask_model_path(kvn_modal_dialogs& dialogs,
                                                                            const wxString& message,
                                                                            const wxString& current) {
    // Split so that the dialog opens in the current file's folder with its name filled in:
    // "/show/cube.obj" gives "/show" and "cube.obj".
    const wxFileName file(current);
    kvn_file_dialog_request request;
    request.message = message;
    request.default_dir = file.GetPath();
    request.default_file = file.GetFullName();
    // The part before "|" is the text shown and the part after it the filter, so a translation has
    // to keep both. The patterns match the two extensions load accepts.
    request.wildcard = translate("SVG and OBJ files (*.svg;*.obj)|*.svg;*.obj");
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs.show_file_dialog(get_main_frame(), request);
    if (!answer.confirmed) return std::nullopt;
    return answer.path;
}
