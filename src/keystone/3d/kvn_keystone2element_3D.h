// kvn_keystone2element_3D: the mapping element for 3D projection mapping.
// It holds one 3D model (an OBJ or SVG file) placed by a handle, a video
// projector (kvn_widget3D_camera) calibrated against the model, and a
// planar UV projector that gives texture coordinates to models without
// their own. Each frame it renders the model as the projector sees it into
// its result texture, every facet showing the content of one of eight
// content slots (the master output, a track or a layer); the result texture
// goes into the mapped output through the base element's warp grid, so a
// small 2D correction can still be laid over the calibrated picture.
//
// Its type code is 0 (a warp element); it is told apart by its class. It
// cannot be duplicated (M011).
//
// Mode numbers (stored in keystone files): interaction modes 5999 "2D
// Warp", 6000 "3D Calibrate", 6001 "3D Setup", 6002 "3D Facets"; projector
// modes 6009 (texture coordinates from the model file) and 6010 (from the
// UV projector); preview pictures 6019 "White Raster", 6020 "Black Raster",
// 6021 "Render Output".
//
// Stored as "Keystone2Element3D": its attributes, then the children
// "Keystone2Element" (the base), the model's and the UV projector's
// "FilebasedObjectWithHandle3D", the projector's "Filebased3DCamera",
// "facet_assignments" (one "facet_assignment_slot" per slot, the facet
// indices as a compressed blob) and "facet_content" (one
// "facet_content_slot" per slot).
//
// Source files: the core, set-up, render targets and undo
// (kvn_keystone2element_3D.cpp), the XML (kvn_keystone2element_3D_xml.cpp),
// the create-area panel (kvn_keystone2element_3D_panels.cpp) and the render
// passes (kvn_keystone2element_3D_passes.cpp).
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"
#include "foundation/system/kvn_instancecounted.h"
#include "keystone/3d/kvn_facet_lookup.h"
#include "keystone/3d/kvn_keystone3D_view.h"
#include "keystone/3d/t_facet_content_slot.h"
#include "keystone/elements/kvn_keystone2element.h"

class FramebufferObject;
class Renderbuffer;
class kvn_3D_model_paths;
class kvn_config;
class kvn_filebased_3D_object_with_handle;
class kvn_keystone2element_registry;
class kvn_modal_dialogs;
class kvn_output_display_targets;
class kvn_widget3D_camera;
class kvn_widget3D_texture_projector_shape_planar;
struct kvn_monitor_info;
struct kvn_keystone2element_3D_panel_state;

class alignas(64) kvn_keystone2element_3D : public kvn_keystone2element,
                                            public kvn_instancecounted<kvn_keystone2element_3D> {
public:
    static constexpr const char* xml_name = "Keystone2Element3D";

    // interaction_mode
    static constexpr std::int32_t mode_2d_warp = 5999;
    static constexpr std::int32_t mode_calibrate = 6000;
    static constexpr std::int32_t mode_setup = 6001;
    static constexpr std::int32_t mode_facets = 6002;
    // current_projector_mode
    static constexpr std::int32_t uv_from_model = 6009;
    static constexpr std::int32_t uv_from_projector = 6010;
    // keystone3D_element_preview_texture
    static constexpr std::int32_t preview_white_raster = 6019;
    static constexpr std::int32_t preview_black_raster = 6020;
    static constexpr std::int32_t preview_render_output = 6021;
    // render_flags: requests served by the next before_draw_and_render.
    static constexpr std::uint32_t render_object_pick = 1;
    static constexpr std::uint32_t render_preview = 2;
    static constexpr std::uint32_t render_vertex_pick = 16;
    static constexpr std::uint32_t render_facet_pick = 32;

    static constexpr std::int32_t no_vertex = -33;
    // The content slots the output serves, and the most the panel offers.
    static constexpr std::uint32_t max_slot_count = 8;
    // Edge of the facet lookup texture: one byte per facet, four a texel.
    static constexpr int facet_lookup_edge = 512;

    // x, y, width, height in pixels.
    using int_rect = std::array<int, 4>;

    // The content slots a slot-count setting gives: the count offered in the
    // panel (at most 8) and the content table of a new element.
    struct slot_setup {
        std::uint32_t slot_count = 0;
        kvn_facet_content_table content;
    };

    // An element over the whole output with the defaults of a new element
    // (no model loaded, interaction mode "3D Setup"). dialogs (the model's
    // file button, the calibration's messages; null: none) and paths (how
    // the model stores its file; null: as it is) outlive the element.
    explicit kvn_keystone2element_3D(kvn_keystone_editor_link& editor, kvn_modal_dialogs* dialogs = nullptr,
                                     const kvn_3D_model_paths* paths = nullptr);
    ~kvn_keystone2element_3D() override;

    // ---- creation and set-up --------------------------------------------------------
    // A new element made through registry for the monitor chosen by
    // "/keystone/" widget3D_monitordefault (the monitors of displays; the
    // desktop's own when displays is null), loaded with default_model_path.
    // A stored index outside the monitor list throws std::out_of_range
    // (M019) before anything is made.
    static kvn_keystone2element_3D& create_for_default_monitor(kvn_keystone2element_registry& registry,
                                                               kvn_keystone_editor_link& editor,
                                                               kvn_output_display_targets* displays,
                                                               kvn_modal_dialogs* dialogs = nullptr,
                                                               const kvn_3D_model_paths* paths = nullptr);
    // Loads the model, places the UV projector and the video projector
    // around it, covers the monitor's part of the output (the whole output,
    // with M004 logged, when that part is empty or reaches outside), sizes
    // the render targets and resets the view. displays gives the output
    // windows (the monitor's x counts from the first one's); null: none.
    void setup_for_monitor(const int_rect& monitor, const int_rect& viewport, const wxString& model_path,
                           kvn_output_display_targets* displays);
    // The element rectangle (x0, y0, x1, y1) in the output (0..1, y up) of a
    // monitor rectangle at render size (width, height); nothing when it is
    // empty or reaches outside the output.
    static std::optional<std::array<double, 4>> monitor_output_rect(const int_rect& monitor,
                                                                    std::pair<int, int> render_size);
    // "/keystone/" widget3D_obj_default, by default
    // "./skin/objects/examples/sphere.obj" in the working folder.
    static wxString default_model_path(kvn_config& config);
    // The slots of a "/keystone/" facet_assignment_slot_count value.
    static slot_setup slots_for_setting(int configured);
    // Stores the viewport and makes the render targets at its size (none
    // at a zero width or height), releasing those made before.
    void resize_render_targets(const int_rect& viewport);
    // The editor view back to eye (10, 10, 10), look's y 1, up (0, 1, 0).
    void reset_view();

    // ---- the keystone editor's create area (kvn_keystone2element_3D_panels.cpp) -----------
    // "Select output" with the monitor combo (stored in widget3D_monitordefault)
    // and "Select 3D Object" with the model path and its file button; the
    // chosen monitor is kept in panels, the choices in config.
    static void draw_output_select_panel(kvn_keystone2element_3D_panel_state& panels, kvn_config& config,
                                         const std::vector<kvn_monitor_info>& monitors, std::pair<int, int> render_size,
                                         kvn_modal_dialogs* dialogs);
    // One text per monitor: "n: WxH at XxY name" (number + 1); monitor 0
    // named "Simulate with render size" with the render size.
    static std::vector<wxString> build_monitor_list(const std::vector<kvn_monitor_info>& monitors,
                                                    std::pair<int, int> render_size);

    // ---- element operations ------------------------------------------------------------
    void idle_hook() override {}
    void draw_output() override;
    void draw_edit_overlay() override {}
    void bind_output_texture() override;
    void bind_preview_texture() override;
    void before_draw_and_render() override;
    // Throws std::runtime_error "M011: Cannot duplicate this type of
    // keystone2 element".
    kvn_wptr<kvn_keystone2element> duplicate() override;
    bool has_content() const override { return false; }
    bool is_plain_warp() const override { return false; }
    void setup_evaluators(bool opacity_alpha, bool texture_space) override;
    // The base's cycle in "2D Warp" only.
    void cycle_edit_mode() override;
    void draw_geometry_panel() override;

    // The scene passes, views and markers (kvn_keystone2element_3D_passes.cpp).
    // The output: every facet shows the content of its slot as the video
    // projector sees the model.
    virtual void render_lookup_pass();
    // Pick renders into the picking target, each followed by the read under
    // the mouse in the element's screen rectangle: objects, vertices, facets.
    virtual void pick_channel_0();
    virtual void pick_channel_2();
    // "3D Calibrate" preview: the floor and the model with its markers.
    virtual void render_scene();
    virtual void pick_channel_1();
    // Rebuilds the facet lookup texture from facet_assignments; "3D
    // Facets" preview: the floor and the model's facet view.
    virtual void update_facet_selection();
    // "3D Setup" preview: the lit model with its content and shadows.
    virtual void render_lit_preview();
    virtual void render_shadow_map();
    // The yellow crosses of the pointer and the selected vertices, in the
    // output's 0..1 space; only in "3D Calibrate".
    virtual void draw_vertex_markers();

    // Pass kinds (one bit each, as in render_flags): 1 object pick, 2
    // preview, 4 shadow map, 8 output, 16 vertex pick, 32 facet pick.
    static constexpr std::uint32_t pass_shadow_map = 4;
    static constexpr std::uint32_t pass_output = 8;
    // One pass into its target with its matrices; nothing while the
    // element has no render targets (zero viewport).
    void render_pass(std::uint32_t kind);
    // The checker floor, only while the eye is above it.
    void draw_floor();
    // 50 degrees vertical field of view at the aspect of the element's last
    // screen rectangle (of the render viewport before it was drawn).
    kvn_mat4 editor_projection() const;
    void light_matrices(kvn_mat4& projection, kvn_mat4& view) const;
    // What the lit preview shows on the model: the black or white raster
    // picture, or the master output of this frame.
    GLuint preview_content_texture();
    // The shared programs of the passes go with the last element.
    static void on_last_instance();

    // ---- widget operations ------------------------------------------------------------
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    // In "2D Warp" the base's hit test; in the 3D views the whole rectangle.
    bool hit_test(int x, int y) const override;
    void store_xml(TiXmlNode* parent) override;
    // Never throws: a failure is reported (KVN_ERROR) and loading stops
    // there. The facet tables are checked before anything is applied: a
    // damaged table changes nothing.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // The base display name followed by "3D".
    wxString get_display_name() const override;
    std::shared_ptr<void> get_undo_state() override;
    void set_undo_state(std::shared_ptr<void> state) override;

    // ---- the editor's mouse and keys (kvn_keystone2element_3D_input.cpp) ------------------
    // "3D Calibrate": a click picks up the marker near the pointer, or
    // toggles the vertex under the cursor (an added one becomes current),
    // or places the current vertex at the pointer and recalibrates.
    void place_vertex();
    // vertex becomes current with the pointer at its stored place; a vertex
    // not selected clears the current one.
    void select_vertex(std::int32_t vertex);
    // A hover at (x, y) canvas pixels, y up: exclusive input while nothing
    // is picked, and the pick the view needs.
    void request_pick(int x, int y);
    void grab_input(bool take);
    void release_input();
    // "3D Facets": the picked facet moves into current_slot.
    void assign_picked_facet();
    void open_popup();
    // The grid afresh and the element back to element_centre.
    void reset_2d_warp();
    // The current vertex goes to pointer_position; the projector recalibrates.
    void commit_pointer_position();
    // Calibrates the projector from the selected vertices (scene space).
    void calibrate_projector(bool automatic);
    // No current vertex, nothing highlighted, the preview redrawn.
    void clear_current_vertex();
    // Exclusive input: the wheel zooms, a drag turns, pans or zooms the view.
    void on_mouse(const wxMouseEvent& event);
    // "3D Calibrate": Tab / Shift+Tab, Enter, Escape and the arrows.
    void on_key(const kvn_wxkeyevent& event);
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;
    bool is_scene_view() const { return interaction_mode >= mode_calibrate && interaction_mode <= mode_facets; }

    // Slot i's colour (r, g, b, a in 0..255): the slot buttons and the facet
    // view (shaders/keystone3D_facet_render.frag keeps the same table: keep
    // both in step).
    static std::array<std::uint8_t, 4> slot_colour(std::int32_t slot);

    // ---- parts --------------------------------------------------------------------------
    kvn_filebased_3D_object_with_handle& get_model() { return *model; }
    kvn_widget3D_texture_projector_shape_planar& get_uv_projector() { return *uv_projector; }
    kvn_widget3D_camera& get_projector() { return *projector; }
    // The render targets' GL names (0 while none).
    GLuint get_result_texture() const { return result_tex; }
    GLuint get_preview_texture() const { return preview_tex; }
    GLuint get_picking_texture() const { return picking_tex; }
    GLuint get_shadow_depth_texture() const { return shadow_depth_tex; }
    GLuint get_facet_lookup_texture() const { return facet_lookup_tex; }
    // Where the model's file button and the calibration ask (null: nowhere).
    kvn_modal_dialogs* get_dialogs() const { return dialogs_; }

    // ---- fields -------------------------------------------------------------------------
    std::pair<double, double> element_centre{0.5, 0.5};
    std::uint32_t render_flags = render_preview;
    std::int32_t keystone3D_element_preview_texture = preview_white_raster;
    bool show_texture_projection_shape = true;
    bool show_projector_with_target = true;
    std::int32_t current_projector_mode = uv_from_model;
    std::int32_t interaction_mode = mode_setup;
    int_rect monitor_rect{0, 0, 0, 0};
    int_rect render_viewport{0, 0, 0, 0};
    std::pair<float, float> pointer_position{0.0f, 0.0f};
    std::int32_t current_vertex = no_vertex;
    std::int32_t pending_vertex = no_vertex;
    // Stored and restored with the element; nothing else reads them.
    std::int32_t output_modelviewprojectionmatrix = 0;
    kvn_mat4 calib_proj = mat4_identity();
    kvn_mat4 calib_view = mat4_identity();
    std::uint32_t facet_assignment_slot_count = max_slot_count;
    std::int32_t current_slot = 1;
    kvn_facet_content_table facet_content;
    t_facet_assignments facet_assignments;
    // The editor view camera (eye, look, up).
    kvn_keystone3D_view view;
    std::pair<double, double> press_position{0.0, 0.0};
    // The matrices of the pass being rendered.
    kvn_mat4 projection_matrix = mat4_identity();
    kvn_mat4 view_matrix = mat4_identity();

private:
    // The facet tables of a "Keystone2Element3D", read and checked before
    // anything is applied.
    struct loaded_tables {
        std::optional<t_facet_assignments> assignments;
        std::optional<kvn_facet_content_table> content;
    };
    static loaded_tables read_facet_tables(const TiXmlElement& element);
    void read_own_attributes(const TiXmlElement& element);
    void load_parts(const TiXmlElement& element, std::int32_t mode);
    void store_facet_tables(TiXmlElement& element) const;
    // The element covers rect (x0, y0, x1, y1) of the output: bounding box,
    // element pivot, grid afresh.
    void cover_output_rect(const std::array<double, 4>& rect);
    void release_render_targets();
    // The popup named by the display name: the name field and the panel.
    void draw_popup();
    // Clears the result texture (the scene passes draw into it).
    void clear_result_texture();

    kvn_modal_dialogs* dialogs_;
    std::unique_ptr<kvn_filebased_3D_object_with_handle> model;
    std::unique_ptr<kvn_widget3D_texture_projector_shape_planar> uv_projector;
    std::unique_ptr<kvn_widget3D_camera> projector;
    std::unique_ptr<Renderbuffer> depth_renderbuffer;
    std::unique_ptr<FramebufferObject> render_fbo;
    std::unique_ptr<FramebufferObject> shadow_fbo;
    GLuint preview_tex = 0;
    GLuint picking_tex = 0;
    GLuint result_tex = 0;
    GLuint shadow_depth_tex = 0;
    GLuint facet_lookup_tex = 0;
    // A pass is drawing into a render target (the previews draw only then).
    bool pass_running = false;
};
