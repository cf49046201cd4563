// kvn_keystone2element: the base of every mapping element of the keystone
// editor. A plain warp element takes an area of a source texture (its
// texture area, edited in the editor's UV view) and draws it, warped over a
// square grid of n x n pivots, into the mapped output (its output area,
// edited in the mapping view).
//
// The element is itself a selectable pivot (the element pivot): its
// position is the offset of the whole element in the mapping view, and its
// undo history is the element's. It owns its grid pivots (column-major:
// column c, row r at index c * n + r), a handle in the UV view (uv_pivot)
// whose position offsets every texture coordinate, and a name label handle
// (name_pivot). Remote control sets the content track and layer through
// the children "video_track_number" and "video_layer_number".
//
// Type codes: 0 plain warp (also the 3D element's base), 1 bitmask, 2 soft
// edge, 3 black level, 4 DMX grabber, 5 Art-Net grabber, 6 monitor proxy,
// 7 output-window proxy. Kind number 34 for every type.
//
// Stored as "Keystone2Element" (attributes in a fixed order, then the
// children "Pivot", one "Keystone2Pivot" per grid pivot, "BasePivotUV",
// "BasePivotName"). A load clamps the pivots per side to 2..8, the grade to
// 2..128 and the scale to 1..200 (with an information line), reads NaN and
// infinite numbers like missing ones, and reports failures instead of
// throwing, keeping what it read.
//
// The keystone editor makes elements through its registry
// (kvn_keystone2element_registry), which keeps them alive until the editor
// goes; it hands each one itself as kvn_keystone_editor_link.
//
// Source files: this class's core (kvn_keystone2element.cpp), the pivot
// grid, its rotation and scale and the selection moves
// (kvn_keystone2element_grid.cpp), the XML (kvn_keystone2element_xml.cpp),
// the warp mesh and the evaluator overlay (kvn_keystone2element_mesh.cpp)
// and the drawing and content (kvn_keystone2element_draw.cpp).
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/tokenzr.h>

#include "clips/layers/kvn_layer_preload.h"
#include "foundation/refs/kvn_wptr.h"
#include "foundation/system/kvn_instancecounted.h"
#include "keystone/elements/kvn_keystone2_element_content.h"
#include "keystone/elements/kvn_keystone2_warp_surface.h"
#include "keystone/elements/kvn_keystone2pivot_owner.h"
#include "keystone/elements/t_kvn_keystone2element_base.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/pivots/kvn_selectablepivot.h"

class kvn_glslproxy;
class kvn_ioreceiver_widget_indexed;
class kvn_keystone2pivot;
class kvn_keystone_editor_link;
class kvn_osc_reply;
class kvn_uvpivot;
class TiXmlElement;
class TiXmlNode;

class kvn_keystone2element : public t_kvn_keystone2element_base,
                             public kvn_keystone2pivot_owner,
                             public kvn_instancecounted<kvn_keystone2element>,
                             public kvn_selectablepivot<kvn_keystone2element>,
                             public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                             public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    static constexpr int kind = 34;

    // Element type codes.
    static constexpr std::int32_t type_plain = 0;
    static constexpr std::int32_t type_bitmask = 1;
    static constexpr std::int32_t type_softedge = 2;
    static constexpr std::int32_t type_blacklevel = 3;
    static constexpr std::int32_t type_dmx_grabber = 4;
    static constexpr std::int32_t type_artnet_grabber = 5;
    static constexpr std::int32_t type_monitor_proxy = 6;
    static constexpr std::int32_t type_outputwindow_proxy = 7;

    // Fade modes of the content (element_fade_mode).
    static constexpr std::int32_t fade_to_black = 0;
    static constexpr std::int32_t fade_to_transparent = 1;

    // Notification ids the element dispatches on.
    static constexpr std::int32_t id_element_x = 10000;
    static constexpr std::int32_t id_element_y = 10001;
    static constexpr std::int32_t id_delete = 10002;
    static constexpr std::int32_t id_track_receiver = 10003;
    static constexpr std::int32_t id_layer_receiver = 10004;
    static constexpr std::int32_t id_name_pivot = 10010;
    static constexpr std::int32_t id_uv_pivot = 10011;

    // Clamps applied when an element is loaded.
    static constexpr std::int32_t min_pivots_per_side = 2;
    static constexpr std::int32_t max_pivots_per_side = 8;
    static constexpr std::int32_t min_precision = 2;
    static constexpr std::int32_t max_precision = 128;
    static constexpr std::int32_t min_scale = 1;
    static constexpr std::int32_t max_scale = 200;

    // Needs a widget registry (the element, its pivots and its receivers
    // register with it). The editor outlives the element.
    kvn_keystone2element(kvn_keystone_editor_link& editor, const rect4& output_rect, const rect4& texture_rect,
                         std::int32_t pivots_per_side, std::int32_t precision, std::int32_t type);
    ~kvn_keystone2element() override;
    kvn_keystone2element(const kvn_keystone2element&) = delete;
    kvn_keystone2element& operator=(const kvn_keystone2element&) = delete;

    // ---- the pivot grid (kvn_keystone2element_grid.cpp) ------------------------
    // Stores the four values and rebuilds the grid afresh from the rectangles.
    void init_grid(const rect4& output, const rect4& texture, std::int32_t pivots_per_side, std::int32_t precision);
    // Rebuilds the n x n grid (n = inumpivots); with fresh false the new
    // grid is resampled bilinearly from the old one (positions, texture
    // positions and colours).
    void rebuild_pivot_grid(bool fresh);
    void release_pivots();
    // Bring the pivot positions in line with frotation and iscale.
    void apply_rotation();
    void apply_scale();
    // Arrow keys (314 left, 315 up, 316 right, 317 down) move the selected
    // grid pivots (in the UV view: the selected UV handles) to the
    // neighbouring ones, wrapping around the list.
    void move_pivot_selection(int key, bool in_uv_view);
    // The grid pivot at "col c row r" (1-based); empty for anything else.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens);
    void get_pivots(std::vector<kvn_wptr<kvn_keystone2pivot>>& list) const;

    // ---- core (kvn_keystone2element.cpp) ------------------------------------------
    void mark_mesh_dirty() override { mesh_dirty = true; }
    bool is_mesh_dirty() const { return mesh_dirty; }
    bool has_helper_image() const;
    // Whether the element's widget and its UV handle take a mouse event of
    // this kind in the current edit mode.
    bool accepts_mouse_event(const t_widget_mouse_event& event) const override;
    void set_edit_mode(std::int32_t mode) override;
    std::int32_t get_construction_mode() const { return construction_mode; }
    // Next edit mode; selects the element pivot unless the new mode is 0,
    // deselects every grid pivot.
    virtual void cycle_edit_mode();
    // Records the element's state, then every grid pivot's.
    void store_undo_state(bool force);
    std::shared_ptr<void> get_undo_state() override;
    void set_undo_state(std::shared_ptr<void> state) override;
    // The copy, made through a temporary XML element and the editor's new
    // default element. Throws std::runtime_error "M010: Cannot duplicate
    // keystone2 element" on any failure.
    virtual kvn_wptr<kvn_keystone2element> duplicate();
    // Preloads that named the element follow the new name.
    void rename(const wxString& text);
    std::uint32_t get_widget_id() const { return get_id(); }
    std::int32_t get_type() const { return type; }

    // The preload that plays onto the element (video_track_number -1).
    void set_content_preload(const kvn_wptr<kvn_layer_preload>& preload) { content_preload = preload; }
    kvn_wptr<kvn_layer_preload> get_content_preload() const { return content_preload; }

    virtual void idle_hook() {}
    virtual bool is_plain_warp() const { return true; }
    virtual bool can_be_deleted() const { return true; }
    virtual bool has_content() const { return true; }
    // "Element" for type 0, "Softedge" for 2, "Unknown" otherwise.
    virtual wxString get_type_label() const;
    // Grabbers: the pixels they grabbed; the base copies nothing.
    virtual void get_grabbed_pixels(std::vector<std::uint8_t>& pixels) const;
    virtual std::pair<int, int> get_grab_size() const { return {0, 0}; }
    virtual void sync_geometry() {}

    // ---- element panels (kvn_keystone2element_panels.cpp) -------------------------------
    // The element's row in the editor's element list (row: its index):
    // a tree node under the name, orange while the element is under the
    // mouse, a source and a target of list drags. Always true.
    virtual bool draw_list_entry(std::int32_t row);
    // The context popup (name field renaming on each change, mode, geometry)
    // and the rename popup (renaming on Enter only, never to an empty name).
    void draw_context_popups() override;
    // "Lock", "Element Mode", "Pivot Mode".
    virtual void draw_mode_selector();
    // Helpers, content (type 0), "Geometry" (rotation, scale, pivots,
    // grade), "Show in UV View" (type 0), "Duplicate" and "Delete".
    virtual void draw_geometry_panel();
    virtual void draw_content_panel();
    virtual void draw_helpers_panel();
    virtual void draw_uv_toggle();
    // True when pressed: the element is selected and the editor copies the
    // selected elements.
    virtual bool draw_duplicate_button();
    virtual void draw_delete_button();
    virtual void draw_extra_panel() {}
    // Told every frame whether the element's list row is under the mouse.
    virtual void set_list_entry_hovered(bool /*hovered*/) {}
    // The ImGui frame in which the popups were drawn last: both views ask
    // for them, they are drawn once a frame.
    int popups_drawn_frame = -1;
    // The ImGui payload type of a dragged list row.
    static constexpr const char* list_payload_type = "element_in_list";

    // ---- what the grid pivots and the UV handles ask ---------------------------------
    std::int32_t get_edit_mode() const override { return construction_mode; }
    std::pair<double, double> get_element_position() const override { return {x, y}; }
    std::uint32_t get_owner_widget_id() const override { return get_id(); }
    void forward_mouse_to_editor(const wxMouseEvent& event) override;
    void forward_key_to_editor(const kvn_wxkeyevent& event) override;

    // Exclusive delivery: events go to the editor's own handling.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // ---- widget operations --------------------------------------------------------
    int get_type_id() const override { return kind; }
    void receive_notification(const t_widget_notification& notification) override;
    wxString get_name() const override { return keystone_element_name; }
    void osc_append_reply(kvn_osc_reply& reply) override;
    void undo() override { kvn_pivot::undo(); }
    void redo() override { kvn_pivot::redo(); }

    // ---- XML (kvn_keystone2element_xml.cpp) ------------------------------------------
    void store_xml(TiXmlNode* parent) override;
    // Never throws: failures are reported (KVN_ERROR) and what was read
    // before them is kept.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // ---- warp mesh and evaluator overlay (kvn_keystone2element_mesh.cpp) --------------
    virtual void draw_mesh();
    virtual void draw_grid_lines();
    virtual void draw_grid_fill();
    virtual void draw_border(bool texture_space);
    virtual void draw_curve(const std::vector<float>& points, int stride);
    virtual void setup_evaluators(bool opacity_alpha, bool texture_space);
    virtual void set_draw_colour();

    // ---- drawing and content (kvn_keystone2element_draw.cpp) ---------------------------
    virtual void draw_output();
    virtual void draw_edit_overlay();
    virtual GLuint get_content_texture();
    virtual float get_content_opacity();
    virtual void bind_content_texture();
    virtual void bind_output_texture();
    virtual void bind_preview_texture();
    virtual void before_draw_and_render();
    virtual void draw_in_editor();
    void draw() override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    bool hit_test(int x, int y) const override;

    // ---- warp surface, content and fade program (kvn_keystone2element_mesh.cpp,
    // kvn_keystone2element_draw.cpp) ----------------------------------------------------
    // The grid as the warp surface reads it: every grid pivot's position, UV
    // handle, uv pair and colour, the UV handle's offset, and whether a
    // helper image spans the grid (shown, with "Use Element UV" off). A grid
    // pivot gone from the registry leaves the grid without a mesh.
    kvn_warp_grid get_warp_grid() const;
    // The hit rectangles of the element and of its UV handle grown over the
    // pivots and their UV handles; the mesh evaluated and uploaded;
    // mesh_dirty cleared.
    void rebuild_mesh_buffers();
    // The uploaded mesh, translated by the element offset.
    void draw_mesh_buffers();
    // The element's content choice for this request (with the editor's
    // content sources; preload, when one is assigned, through preload_view).
    kvn_keystone2_content_choice get_content_choice(kvn_keystone_preload_content* preload_view) const;

    // The mesh (its GL names replace mesh_vao, mesh_vertex_buffer and
    // mesh_index_buffer, which stay 0), the content resolution with its
    // memory of a refused helper image, and the fade program, shared by
    // every element that has drawn (made at the first draw_output, gone
    // with the last of them).
    kvn_keystone2_warp_surface warp_surface;
    kvn_keystone2_element_content content_resolver;
    std::shared_ptr<kvn_glslproxy> fade_program;

    // ---- fields -----------------------------------------------------------------------
    // "Video" (the content itself) or the name of a keystone skin image.
    wxString helper_texture;
    wxString helper_texture_size;
    // "Use Element UV": the helper image follows the texture coordinates;
    // not saved.
    bool use_element_uv = true;
    std::int32_t type = type_plain;
    wxString keystone_element_name;
    GLuint grab_preview_texture = 0;
    bool mesh_dirty = true;
    std::unique_ptr<kvn_pivot> name_pivot;
    // -1 the content preload, 0 the master output, n >= 1 track n.
    std::int32_t video_track_number = 0;
    // With a track: 0 the whole track, m >= 1 layer m.
    std::int32_t video_layer_number = 0;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> track_receiver;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> layer_receiver;
    std::int32_t element_fade_mode = fade_to_transparent;
    bool bshow_in_uv = true;
    // A double click on the name label asks for the rename popup, which
    // the element panels open (and clear this).
    bool rename_requested = false;
    std::unique_ptr<kvn_uvpivot> uv_pivot;
    // Interpolation kind of the curve evaluator: always 0 (Bernstein).
    std::int32_t surface_kind = 0;
    // The mesh's GL objects, made by the first mesh build (an element may
    // be made before a GL context exists) and deleted with the element.
    GLuint mesh_vao = 0;
    GLuint mesh_vertex_buffer = 0;
    GLuint mesh_index_buffer = 0;

protected:
    kvn_keystone_editor_link& editor_link() const { return editor; }
    std::int32_t last_load_mode() const { return load_mode; }

private:
    // XML helpers (kvn_keystone2element_xml.cpp).
    void read_attributes(const TiXmlElement& element);
    void clamp_loaded_layout();
    void load_children(const TiXmlElement& element, std::int32_t mode);
    void load_grid_pivots(const TiXmlElement& element, std::int32_t mode);
    void recompute_rects();

    kvn_keystone_editor_link& editor;
    kvn_wptr<kvn_layer_preload> content_preload;

    // The fade program of every element (drawing and content).
    inline static std::weak_ptr<kvn_glslproxy> shared_fade_program;
    // The evaluated surface in the mapping view's steps (drawing and content).
    void draw_surface_in_mapping_view();
    void draw_handles_in_mapping_view();
};
