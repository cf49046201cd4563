// kvn_filebased_3D_object_with_handle: the model of a 3D element (an OBJ or
// SVG model) placed in the scene by a translation handle. It owns at most
// one model, offers the file dialog that chooses it (in the transform
// panel), and forwards the selectable-object operations (drawing, picking,
// the vertex selection) to the model under the handle's placement. A double
// click on it shows or hides the handle together with its panel. Stored as
// "FilebasedObjectWithHandle3D".
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "keystone/3d/kvn_widget3D_translation_handle.h"

class kvn_3D_model_paths;
class kvn_filebased_3D_selectable_group_member;
class kvn_config;
class kvn_modal_dialogs;

class kvn_filebased_3D_object_with_handle : public kvn_widget3D_translation_handle {
public:
    // No model. config: the settings the models read; dialogs: where
    // "Open file" asks for the model (null: the button does nothing);
    // paths: how the model stores its file in a keystone file (null: as it
    // is). All must outlive the holder.
    explicit kvn_filebased_3D_object_with_handle(kvn_config& config, kvn_modal_dialogs* dialogs = nullptr,
                                                 const kvn_3D_model_paths* paths = nullptr);
    // Deletes the model first (load with an empty path).
    ~kvn_filebased_3D_object_with_handle() override;

    // Replaces the model by the file at path: an OBJ member for the
    // extension "obj", an SVG member for "svg" (either case), then
    // place_pivot. An empty path only deletes the model (true). Another
    // extension, or a model that does not load, leaves no model (false). A
    // missing OBJ file still gives an empty model (true).
    virtual bool load(const std::string& path);
    // The pivot just above the model's top in z: (0, 0, bbox_max.z + 0.05 x
    // scale.z, 0); nothing without a model.
    virtual void place_pivot();

    // The model's pick render, then the handle's parts when shown.
    void render_picking() override;
    // The translated "3D Object".
    wxString get_label() const override;
    // The handle's drag first; otherwise a double click shows or hides the
    // handle and its panel together (consumed).
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;

    // The model's operations under the model placement (nothing without a
    // model).
    void draw_selected() override;
    void draw_facet_selection(int lookup_texture_edge_size) override;
    void render_facet_picking() override;
    // The model's vertex pick, then the handle's parts when shown.
    void render_vertex_picking() override;

    // Appends "FilebasedObjectWithHandle3D": the model's element (when there
    // is a model), the handle's "SelectableObject3D", "ObjectHandle3D".
    void save(TiXmlNode& parent) const override;
    // Reads "FilebasedObjectWithHandle3D" (see load_holder_xml).
    void load(const TiXmlElement& element) override;
    // The model's file name and extension, "##", then the object's unique
    // name (ImGui shows only the part before "##").
    std::string get_name() const override;

    // Straight to the model.
    void set_highlighted_vertex(std::int32_t vertex) override;
    void toggle_picked_vertex(bool* selected_before, bool* selected_after) override;
    void clear_selected_vertices() override;
    void position_vertex(std::int32_t vertex, float p2D_x, float p2D_y, const vec3f& model_position) override;
    // The model's position_vertex with the model's unique vertex as model
    // position.
    void position_vertex(std::int32_t vertex, float p2D_x, float p2D_y);
    // Removes one vertex from the model's selection.
    void deselect_vertex(std::int32_t vertex);
    // The model's selection becomes a copy of vertices.
    void set_selected_vertices(const std::map<std::int32_t, t_selected_vertex>& vertices);
    // A copy of the model's selection (empty without a model); unless
    // model_space, each model position is moved by model_matrix.
    std::map<std::int32_t, t_selected_vertex> get_selected_vertices(bool model_space) const;

    // The model's uv_flag; 1 without a model.
    int get_uv_flag() const;
    // The model's file name; empty without a model.
    std::string get_filename() const;

    // The model placed by the handle; with_handle also the panel window and,
    // when show_handle, the parts. Nothing without a model.
    void draw_model(bool with_handle);
    // Multiplies the current matrix by the model placement: apply_transform
    // with scale, then auto_scale's fit into 4 units and auto_center's
    // footprint centring.
    void apply_model_placement();
    // The "Open file" button; when pressed, the file dialog and load of the
    // chosen file. The holder's extra_panel.
    void open_file_dialog();
    // The open dialog for an SVG or OBJ model over the main frame, starting
    // at current, with message as its title; the chosen path, or nothing.
    static std::optional<wxString> ask_model_path(kvn_modal_dialogs& dialogs, const wxString& message,
                                                  const wxString& current);

    // The model; null when none is loaded.
    kvn_filebased_3D_selectable_group_member* get_model() const { return model.get(); }

protected:
    // Reads a "FilebasedObjectWithHandle3D" element: an OBJ member element,
    // then an SVG member element (which replaces it), "ObjectHandle3D",
    // then place_pivot. Problems are reported under error_code_text.
    void load_holder_xml(const TiXmlElement& element);

    std::unique_ptr<kvn_filebased_3D_selectable_group_member> model;

private:
    kvn_config& config_;
    kvn_modal_dialogs* dialogs_;
    const kvn_3D_model_paths* paths_;
};
