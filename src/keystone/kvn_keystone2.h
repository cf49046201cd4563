// kvn_keystone2: the keystone (projection-mapping) editor, widget kind 31,
// address "/kvn/keystone". It holds the ordered list of mapping elements
// (first drawn first), the bitmask painter, the GPU resources of the
// mapping pass and the output proxies (one element per monitor and per
// output window, which draw nothing and are never stored).
//
// Once per frame the master output hands it a target texture
// (render_output): every element except black levels is drawn into the
// element texture (multisampled when /performance/
// keystone_multisampling_size asks), that picture goes through the
// bitmask into the result texture, and the result and then the black-level
// elements are drawn into the target.
//
// Elements are made through the editor's registry, which keeps them alive
// until the editor goes; the list, the selection and the undo states hold
// weak references only, so taking an element out of the list never
// destroys it.
//
// Source files: the core, element list, addresses and reply
// (kvn_keystone2.cpp), the output proxies (kvn_keystone2_proxies.cpp), the
// mapping pass (kvn_keystone2_render.cpp, on kvn_keystone2_output_pass),
// the grid creation (kvn_keystone2_grid.cpp), the keystone file
// (kvn_keystone2_file.cpp), the list undo (kvn_keystone2_undo.cpp) and the
// key input (kvn_keystone2_input.cpp).
//
// Made with new (it is a registered widget) by the keystone wiring; needs a
// widget registry. GUI thread only.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/tokenzr.h>

#include "foundation/files/kvn_filesaveable.h"
#include "foundation/refs/kvn_wptr.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2element_registry.h"
#include "keystone/foreach_vector.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_animationcontroller;
class kvn_bitmask;
class kvn_bitmask_painter;
class kvn_ioreceiver_widget_indexed;
class kvn_keystone2_output_pass;
class kvn_keystone2_views;
class kvn_keystone2_services;
class kvn_keystone2_side_panel;
class kvn_keystone_element_factory;
class kvn_keystone_file;
class kvn_keystone_file_host;
class kvn_keystone_window_setup_link;
class kvn_osc_reply;
class kvn_output_proxy_lists;
class kvn_domeprojection_warp;

using kvn_keystone_element_list = foreach_vector<kvn_wptr<kvn_keystone2element>>;

class kvn_keystone2 : public kvn_address_subresolver,
                      public kvn_filesaveable,
                      public kvn_undoable<kvn_keystone_element_list>,
                      public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                      public kvn_keystone_editor_link {
public:
    static constexpr int kind = 31;
    // Sender indices of the notifications: the four indexed receivers 0..3,
    // the mapping view 4, the UV view 5.
    static constexpr std::int32_t index_mapping_view = 4;
    static constexpr std::int32_t index_uv_view = 5;
    static constexpr std::int32_t default_grid_overlap = 10;

    // The services outlive the editor.
    explicit kvn_keystone2(kvn_keystone2_services& services);
    // Writes the settings back, empties the element registries (the
    // elements go here) and releases the GL objects (a GL context must be
    // current when any were made).
    ~kvn_keystone2() override;
    kvn_keystone2(const kvn_keystone2&) = delete;
    kvn_keystone2& operator=(const kvn_keystone2&) = delete;

    kvn_keystone2_services& services() const { return services_; }

    // ---- widget operations ------------------------------------------------------
    int get_type_id() const override { return kind; }
    // The views take the mouse.
    void handle_mouseevent(const t_widget_mouse_event& /*event*/) override {}
    // Both views with their side panels (kvn_keystone2_views).
    void draw() override;
    // Every element prepares its content (before_draw_and_render), in list
    // order.
    void update() override;
    void receive_notification(const t_widget_notification& notification) override;
    // Four values for each of the groups "Element", "Softedge", "Grabber"
    // and "Black", in that order.
    void osc_append_reply(kvn_osc_reply& reply) override;
    void undo() override { kvn_undoable<kvn_keystone_element_list>::undo(); }
    void redo() override { kvn_undoable<kvn_keystone_element_list>::redo(); }
    // Below "/kvn/keystone": nothing (the editor), a child name, a kind
    // group with a 1-based number or "active", then optionally "pivot col c
    // row r" (and a pivot child) or a child of the element. Group names,
    // kind labels and keywords match in any case, as every address keyword
    // does. Every miss is an empty reference.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;

    // ---- what the elements ask (kvn_keystone_editor_link) ------------------------
    // The element is the hovered one and no view under the pointer pans.
    bool is_current_element(const kvn_keystone2element& element) const override;
    bool allows_element_drag() const override { return element_drag_allowed; }
    bool has_element(const kvn_keystone2element& element) const override;
    // A plain warp element (-0.5, -0.5)-(0.5, 0.5), texture (0, 0)-(1, 1),
    // 2 pivots per side, precision 10; not appended.
    kvn_wptr<kvn_keystone2element> create_default_element() override;
    // Deletes the element (delete_element).
    void request_delete(kvn_keystone2element& element) override;
    // Hands the event to the views the pointer is over
    // (forward_mouse_event).
    void handle_mouseevent(const wxMouseEvent& event) override;
    // The editor's keys (kvn_keystone2_input.cpp).
    void handle_keyevent(const kvn_wxkeyevent& event) override;
    kvn_keystone_preload_link& preloads() override;
    std::int32_t track_count() const override;
    std::int32_t layer_count() const override;
    kvn_keystone_content_sources* content_sources() override;
    kvn_keystone_dmx_output* dmx_output() override;
    bool is_keystone_tab_active() override;
    std::pair<int, int> render_size() override;

    // ---- the mapping pass (kvn_keystone2_render.cpp) ------------------------------
    // Draws the mapping into target (a GL_TEXTURE_2D of render size). The
    // caller's projection maps the unit square onto the render-size
    // viewport. Returns true when the target was drawn.
    bool render_output(GLuint target);
    // The final pass: the result texture over target, then the black-level
    // elements in front of it.
    void render_elements(GLuint target, int width, int height);
    // The sample count in use: min(GL_MAX_SAMPLES, keystone_multisampling_
    // size), taken at the first pass; 0 off.
    std::int32_t sample_count() const;
    kvn_keystone2_output_pass& output_pass() { return *output_pass_; }
    // ---- dome correction (kvn_keystone2_render.cpp) ----
    // The warp over the maps in kvn_domeprojection_maps::output_folder(),
    // made at first use.
    kvn_domeprojection_warp& domeprojection_warp();
    // While /windows/domeprojection/ open_on_start is set: this frame's
    // element texture through the warp into the dome texture, which it
    // returns; else (or when the warp cannot run) the element texture.
    GLuint render_domeprojection(int width, int height);

    // ---- the element list ----------------------------------------------------------
    const kvn_keystone_element_list& elements() const { return element_list; }
    // Makes an element of kind T through the editor's registry (the editor
    // keeps it alive); not appended.
    template <class T, class... Args>
    T& make_element(Args&&... args) {
        return registry.create<T>(std::forward<Args>(args)...);
    }
    void append_element(const kvn_wptr<kvn_keystone2element>& element) { element_list.push_back(element); }
    // The create menu's labels, in menu order ("Keystone", "Keystone 3D",
    // "Softedge", "Blacklevel", "DMX Grabber", "Art-Net Grabber").
    const std::vector<wxString>& create_menu_labels() const { return menu_labels; }
    // Creates and appends one element of the kind the label names (a plain
    // warp element, a soft edge or a black level in their default geometry;
    // kinds not built yet: nothing), then records the editor's undo state.
    void create_element_menu(const wxString& label);
    // remove_element, then the list records its undo state.
    void delete_element(const kvn_wptr<kvn_keystone2element>& element);
    // Takes every reference to the element out of the list (keeping the
    // order of the rest) and empties the selection list; the element lives
    // on.
    void remove_element(const kvn_wptr<kvn_keystone2element>& element);
    void clear_elements();
    // Duplicates the selected elements and appends the copies (M001 when
    // none is selected, M003 for the bitmask).
    void duplicate_selected_elements();
    // Moves element to the list position of other.
    void move_element(const kvn_wptr<kvn_keystone2element>& element, const kvn_wptr<kvn_keystone2element>& other);
    bool lacks_element(const kvn_wptr<kvn_keystone2element>& element) const;
    // The first element whose name equals text exactly; empty when none.
    kvn_wptr<kvn_keystone2element> find_element_by_name(const wxString& text) const;
    // The names of the type-0 elements, from the list's last entry to its
    // first.
    std::vector<wxString> list_warp_element_names() const;
    // The elements of one kind group ("Element", "Softedge", "Black",
    // "Grabber", "Bitmask", "Unknown"; any case), in list order.
    std::vector<kvn_wptr<kvn_keystone2element>> group_elements(const wxString& group) const;
    // The kind group of a kind label: the label up to its first blank.
    static wxString kind_group_of(const wxString& label);
    // Four OSC values for one kind group (its elements in list order):
    // the group's selected element numbers and names (Algorithms of the
    // list reply).
    static void append_group_reply(const std::vector<kvn_wptr<kvn_keystone2element>>& group,
                                   const std::set<const kvn_keystone2element*>& selected, kvn_osc_reply& reply);
    // The element under the mouse in the mapping view.
    void set_hovered_element(const kvn_wptr<kvn_keystone2element>& element) { hovered_element = element; }
    const kvn_wptr<kvn_keystone2element>& get_hovered_element() const { return hovered_element; }
    void set_element_drag_allowed(bool allowed) { element_drag_allowed = allowed; }

    // ---- output proxies (kvn_keystone2_proxies.cpp) -----------------------------------
    // Brings the monitor proxies (type 6) and output-window proxies (type 7)
    // in line with the system's monitors and the output windows; they stand
    // at the end of the list. A call from inside a running rebuild does
    // nothing; nothing while the program shuts down.
    void rebuild_output_proxies();
    // ---- output proxies: the display records they stand for (made at first use) ----
    kvn_output_proxy_lists& output_proxy_lists();

    // ---- undo -----------------------------------------------------------------------
    // In one undo group: the list (force 0, 1 or 2: kvn_undo_mode), the
    // bitmask painter and every element with its pivots.
    void store_undo_state(std::int32_t force);
    // Takes exclusive key delivery, then records the editor's state.
    void on_tab_activated();
    // Replaces every element by a 1 x 1 grid, recording no undo meanwhile;
    // then records the editor's state.
    void reset_elements();

    // ---- the bitmask painter -------------------------------------------------------
    kvn_bitmask& bitmask() { return *bitmask_; }

    // ---- grid creation (kvn_keystone2_grid.cpp) ---------------------------------------
    // Replaces the list by a grid of columns x rows plain elements covering
    // the unit square (each side 1..8), with soft-edge strips where cells
    // meet (overlap grid_overlap percent) and black levels when asked; the
    // strips come from the element factory (none while it makes none).
    void create_grid(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels);
    void create_grid_with_undo(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels);

    // ---- keystone file (kvn_keystone2_file.cpp) ---------------------------------------
    bool write_file(const wxString& path);
    bool read_file(const wxString& path);
    bool check_file(const wxFileName& file) override;
    // Keeps only the present list as the list's and the mask's undo state;
    // the next update frees the elements neither the list nor the mask
    // holds (release_unlisted_elements).
    void show_load_finished() override;
    // Frees the elements neither the list nor the mask holds, with their
    // pivots. The main GL context must be current (their meshes go too).
    void release_unlisted_elements();

    // ---- list undo (kvn_keystone2_undo.cpp) ----------------------------------------------
    kvn_keystone_element_list get_undo_state() override;
    void set_undo_state(kvn_keystone_element_list state) override;
    // Records the list in its own history (force: kvn_undo_mode).
    void push_undo_state(std::int32_t force);

    // ---- key input (kvn_keystone2_input.cpp) ---------------------------------------------
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;
    // The views' key callback: true when the editor used the key.
    bool handle_key_event(const kvn_wxkeyevent& event);

    // ---- fields ---------------------------------------------------------------------
    // The editor's copy of the selected elements.
    kvn_keystone_element_list selection_list;
    // Element types shown in the mapping view and drawn into the output.
    std::set<std::int32_t> editor_types{0, 1, 2, 3, 4, 5};
    std::set<std::int32_t> output_types{0, 1, 2, 3, 4, 5};
    // Percent, read by the grid creation.
    std::int32_t grid_overlap = default_grid_overlap;
    bool bitmask_mode = false;
    bool output_layout_mode = false;
    bool softedges_wanted = false;
    bool blacklevels_wanted = false;
    // Whether the keystone file also stores the output-window set-up
    // (/windows/tessarowindowsetup2/ save_output_layout).
    bool save_output_layout = false;
    // Passed to the window set-up writer; not stored.
    bool save_monitor_positions = false;

protected:
    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;

private:
    // The four indexed receivers, named children of the editor.
    void build_receivers();
    // The proxies of one type: rebuilt when none exist or the count of
    // their displays changed, else their geometry is brought in line.
    void rebuild_proxies_of_type(std::int32_t type);
    // The monitor proxies about to leave the list close their test windows.
    void release_monitor_test_windows();
    // The element named by "group/number" or "group/active"; empty else.
    kvn_keystone2element* resolve_element(const wxString& group, const wxString& which) const;

    kvn_keystone2_services& services_;
    kvn_keystone2element_registry registry;
    // A show load ended: the next update frees the unlisted elements.
    bool unlisted_elements_release_pending = false;
    kvn_keystone_element_list element_list;
    std::vector<wxString> menu_labels;
    std::vector<std::unique_ptr<kvn_ioreceiver_widget_indexed>> receivers;
    std::unique_ptr<kvn_bitmask> bitmask_;
    std::unique_ptr<kvn_keystone2_output_pass> output_pass_;
    kvn_wptr<kvn_keystone2element> hovered_element;
    bool element_drag_allowed = true;
    // The output proxies' rebuild: its nesting depth.
    std::int32_t proxy_rebuild_depth = 0;

    // ---- keystone file, factory and grid: further members -----------------------------
    // (kvn_keystone2_file.cpp; each made at its first use.)
public:
    // The element factory: a new element for the name it is stored under
    // (kvn_keystone_element_factory); empty for a kind not built yet;
    // throws M012 for an unknown name.
    kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& name) override;
    kvn_keystone_element_factory& element_factory();
    kvn_keystone_file& keystone_file();
    // The pivot animation controller, stored in the keystone file.
    kvn_animationcontroller& animation_controller();
    // The output-window set-up the keystone file stores and applies (the
    // wiring's; null takes it back). It outlives its use here.
    void set_window_setup(kvn_keystone_window_setup_link* setup);

private:
    std::shared_ptr<kvn_keystone_element_factory> factory_;
    std::shared_ptr<kvn_keystone_file_host> file_host_;
    std::shared_ptr<kvn_keystone_file> file_;
    std::shared_ptr<kvn_animationcontroller> animation_;
    kvn_keystone_window_setup_link* window_setup_ = nullptr;
    // ---- output proxies: their display records ----
    std::shared_ptr<kvn_output_proxy_lists> proxy_lists_;
    // ---- dome correction ----
    std::shared_ptr<kvn_domeprojection_warp> dome_warp_;

    // ---- list undo and key input: further members ---------------------------------------

    // ---- the bitmask painter's tools ---------------------------------------------------
public:
    // The pens that paint the mask; the Mapping View hands them its mouse
    // events in bitmask mode.
    kvn_bitmask_painter& bitmask_painter() { return *bitmask_painter_; }

private:
    std::unique_ptr<kvn_bitmask_painter> bitmask_painter_;

    // ---- the views (kvn_keystone2_views) --------------------------------------------------
public:
    // Notification kinds of a view that end its drag rectangle: the button
    // released over it, or the drag ended elsewhere.
    static constexpr std::int32_t view_released = 1;
    static constexpr std::int32_t view_drag_rect_ended = 23;
    // The UV view above the mapping view, their placing, picking and box
    // selection. Made at the first use (the views need the main frame).
    kvn_keystone2_views& views();
    // The element is the one under the pointer in the mapping view.
    bool is_hovered_element(const kvn_keystone2element& element) const { return hovered_element.target() == &element; }
    // Key and mouse events go to each view the pointer is over.
    void forward_key_event(const kvn_wxkeyevent& event);
    void forward_mouse_event(const wxMouseEvent& event);
    // False while a view under the pointer pans.
    bool no_view_is_panning() const;
    // The selection by the drag rectangle of the view under the pointer.
    void box_select();

private:
    std::unique_ptr<kvn_keystone2_views> views_;

    // ---- side panel and element panels (kvn_keystone2_panels.cpp) --------------------------
public:
    // The side panel the mapping view draws in its dialog (made at the
    // first call, kept for the editor's life).
    kvn_keystone2_side_panel& side_panel();
    // The element panels' list drop: moves element to other's place.
    void move_element_in_list(kvn_keystone2element& element, kvn_keystone2element& other) override;
    // The element panels' "Duplicate": the selected elements are copied.
    void duplicate_selection() override { duplicate_selected_elements(); }
    kvn_keystone2element_3D_panel_state& element3d_panel_state() override { return element3d_panels_; }
    kvn_keystone2pivot_registry& pivot_registry() override { return pivots_; }
    kvn_config& config() override;
    kvn_widgetregistry* widget_registry() override;

private:
    std::shared_ptr<kvn_keystone2_side_panel> side_panel_;
    kvn_keystone2element_3D_panel_state element3d_panels_;
    kvn_keystone2pivot_registry pivots_;
};
