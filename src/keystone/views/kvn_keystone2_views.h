// kvn_keystone2_views: the keystone editor's two navigable views, the "UV
// View" (texture space: the master output picture and each element's
// texture grid) in a band at the top and the "Mapping View" (output space:
// the output frame and every shown element, or the monitors and output
// windows) below it, each with its side panel at the left.
//
// Layout: the UV view's top edge lies 1.5 units below the editor's top and
// its height is /keystone/ uv_view_height; its lower edge can be dragged
// and stays at least 0.25 below its top and the mapping view's least height
// (tall enough to show its side panel) above the editor's bottom; the
// mapping view fills the rest. The side panels take the share
// /keystone/ horizontal_splitter_position of each view's width (one share
// for every navigable area; NaN or outside 0..1 reads as 0.35). Both values
// are written back when the views go.
//
// The unit square (0, 0)-(1, 1) shows in each view centred right of the
// side panel, two thirds of the view high at zoom 1, with the aspect ratio
// of the output (the render size, or in output-layout mode the main frame's
// window).
//
// The mapping view's dialog holds the editor's side panel, the UV view's the
// "Pivots" section (the side panel's pivot editor over the selected pivots
// and the pivots of the selected UV handles, UV fields only).
//
// Mouse: the element under the pointer in the mapping view is the hovered
// one, found by drawing every shown element's mesh in a picking colour; a
// drag rectangle ending over a view selects elements (only the first DMX
// grabber when it holds any) or, when it holds none or Ctrl is held, the
// grid pivots (mapping view) or their UV handles (UV view) of the elements
// in Pivot Mode. The views' gestures (Alt-drag pans, the wheel zooms, a
// double click resets, Tab shows the navigator) are the navigable area's.
//
// GUI thread only; drawing with the program's GL context current.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_bitmask_painter_view;
class kvn_draggeablearea_navigatable;
class kvn_glslproxy;
class kvn_keystone2;
class kvn_keystone2element;
class kvn_keystone2pivot;
class kvn_object_selection_render_helper;

class kvn_keystone2_views {
public:
    static constexpr float uv_view_top_gap = 1.5f;
    static constexpr float default_uv_view_height = 1.5f;
    static constexpr float least_uv_view_height = 0.25f;
    static constexpr float least_mapping_view_height = 0.5f;
    static constexpr float default_splitter_position = 0.35f;

    // What places the unit square in a view.
    struct view_geometry {
        // The output's width and height (render size or main frame window).
        double output_width = 1.0;
        double output_height = 1.0;
        // The view's box in the editor's units.
        kvn_rect view_box;
        // The side panel's width in the same units.
        double panel_width = 0.0;
        // The editor's on-screen aspect over its aspect in units: 1 while
        // layout units are square.
        double unit_aspect = 1.0;
    };

    // Makes both views in the editor's box and reads the settings.
    explicit kvn_keystone2_views(kvn_keystone2& editor);
    // Writes uv_view_height and horizontal_splitter_position back.
    ~kvn_keystone2_views();
    kvn_keystone2_views(const kvn_keystone2_views&) = delete;
    kvn_keystone2_views& operator=(const kvn_keystone2_views&) = delete;

    kvn_draggeablearea_navigatable& uv_view() { return *uv_; }
    kvn_draggeablearea_navigatable& mapping_view() { return *mapping_; }
    const kvn_draggeablearea_navigatable& uv_view() const { return *uv_; }
    const kvn_draggeablearea_navigatable& mapping_view() const { return *mapping_; }

    // A stored splitter position, NaN or outside 0..1 giving the default.
    static float sanitized_splitter_position(float value);
    // The views placed in the editor's box with a UV view of that height,
    // then the split clamped (apply_split).
    void place_views(float uv_height);
    // Keeps the UV view's lower edge at least 0.25 below its top and the
    // mapping view's least height above the editor's bottom, and a drag of
    // that edge within the same bounds; the mapping view's top follows it.
    void apply_split();
    // The mapping view's least height in the editor's units: 0.5, or, once
    // the editor has been drawn, more when that is needed for the view to
    // show its side panel (150 x DPI pixels), but never more than the
    // editor leaves below the UV view's least band.
    float least_mapping_height() const;

    // The unit square's transform in a view (closed form).
    static kvn_mat4 view_matrix(const view_geometry& geometry, const kvn_draggeablearea_navigatable& view);
    // view_matrix for this editor's output and the view as last drawn.
    kvn_mat4 compute_view_matrix(const kvn_draggeablearea_navigatable& view) const;
    // The output size the views show: the render size, or in output-layout
    // mode the main frame's window (when there is one).
    std::pair<double, double> output_size() const;
    // "w,h", the label of the output frame's upper right corner.
    static wxString render_size_label(int width, int height);

    // Both views, their side panels and contents.
    void draw();
    // The element under the pointer in the mapping view (none when the
    // pointer is elsewhere).
    void pick_hovered_element();
    // The pointer is over the view (its hover time is not 0).
    bool is_pointer_over(kvn_draggeablearea_navigatable& view) const;
    void forward_key_event(const kvn_wxkeyevent& event);
    void forward_mouse_event(const wxMouseEvent& event);
    bool no_view_is_panning() const;
    // The selection by the drag rectangle of the view under the pointer.
    void box_select();
    // The UV view's "Pivots" section: the selected grid pivots and the
    // pivots of the selected UV handles, for the pivot editor.
    void draw_pivots_section();
    std::vector<kvn_wptr<kvn_keystone2pivot>> pivots_to_edit() const;

private:
    // The editor's side panel in the mapping view's dialog.
    void draw_side_panel();
    void draw_splitter_grip();
    void draw_mapping_content();
    void draw_uv_content();
    void draw_output_frame() const;
    void draw_frame_labels() const;
    void select_pivots_in_box(bool over_mapping, bool over_uv);
    void select_elements_in_box();
    kvn_glslproxy* handle_program();

    kvn_keystone2& editor_;
    std::unique_ptr<kvn_draggeablearea_navigatable> uv_;
    std::unique_ptr<kvn_draggeablearea_navigatable> mapping_;
    std::unique_ptr<kvn_object_selection_render_helper> picking_;
    std::unique_ptr<kvn_glslproxy> handle_program_;
    bool handle_program_failed_ = false;
    // The bitmask painter on the mapping view's output while in bitmask mode.
    std::unique_ptr<kvn_bitmask_painter_view> painter_view_;
};
