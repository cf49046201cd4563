// kvn_keystone2_side_panel: the keystone editor's side panel, drawn once a
// frame inside the mapping view's dialog (after its "Navigation" section)
// on the GUI thread. Top to bottom: "Create" (grids and single elements),
// "Pivot Animation" (the editor's animation controller), "Monitors and
// Output" (the window set-up commands and the output proxies; while it is
// open nothing else is drawn), "Bitmap" (the bitmask painter's tools), and
// last the element list ("Elements") or, while grid pivots are selected,
// the pivot editor ("Pivots").
//
// Every label is the translated text followed by "##" and a fixed number,
// so that a control keeps its identity in every language; widths are
// multiples of the DPI scale.
//
// The panel's own state (grid size, single-element kind, Autoscroll,
// Autoopen, the curve window, the kind tables) lives as long as the panel,
// which the editor keeps for the whole run; it is never stored.
//
// GUI thread only; inside an ImGui frame and window.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "keystone/views/kvn_keystone2_monitors_section.h"

class kvn_keystone2;
class kvn_keystone2pivot;

class kvn_keystone2_side_panel {
public:
    // One row of the "Editor Settings" table: the kind's label, whether
    // the editor shows it, whether the output draws it, its type code.
    struct kind_row {
        wxString label;
        bool shown_in_editor = true;
        bool drawn_to_output = true;
        std::int32_t type = 0;
    };

    static constexpr std::int32_t max_grid_side = 8;
    static constexpr std::int32_t max_overlap = 20;
    // The mapping view's zoom the first time "Monitors and Output" opens:
    // the visible rectangle grows by half its size on each side.
    static constexpr float monitors_zoom_out = -0.5f;

    // The editor outlives the panel.
    explicit kvn_keystone2_side_panel(kvn_keystone2& editor);

    // ---- what the owner hands in (each may be left empty) -----------------------------
    // The mapping view's zoom (kvn_draggeablearea_navigatable::zoom_by).
    std::function<void(float)> zoom_mapping_view;
    // The bitmask painter's tool panel, under "Bitmap".
    std::function<void()> draw_bitmask_tools;

    // ---- drawing ------------------------------------------------------------------------
    // The whole panel.
    void draw();
    // "Grid" (columns/rows, overlap, soft edges, black levels, "Create")
    // and "Single Element" (kind combo, "Create").
    void draw_create_panel();
    // Title, state slider, "State 1"/"State 2", "Set Selection"/"Show
    // Selection", "Show Animation Curve".
    void draw_pivot_animation_panel();
    // The monitors section ("Create/Load/Save", the proxies' "Editor
    // Settings", the proxy rebuild), then the proxies' list entries.
    void draw_load_save_panel();
    // The element kinds' "Editor Settings" and the list entries of the
    // shown elements, last entry (drawn on top) first.
    void draw_elements_panel();
    // The pivot editor over the selected grid pivots.
    void draw_pivots_panel();
    // The pivot editor in output pixels of the render size: position x/y,
    // u/v (as fractions and in pixels), colour. A field shows only when
    // every pivot of the selection has the same value for it; a change is
    // written to every one. Nothing for an empty selection.
    void draw_pivot_editor(const std::vector<kvn_wptr<kvn_keystone2pivot>>& selection, bool uv, bool position,
                           bool colour);

    // ---- panel state ----------------------------------------------------------------------
    std::pair<std::int32_t, std::int32_t> grid_size{2, 1};
    std::int32_t element_kind_index = 0;
    bool autoscroll = true;
    bool autoopen = true;
    bool show_animation_curve = false;
    bool monitors_zoom_done = false;
    std::vector<kind_row> element_kinds;

private:
    // The grid controls of "Create".
    void draw_grid_controls();
    // The single-element controls of "Create".
    void draw_single_element_controls();
    // "Set Selection": the selected grid pivots join the animated set; a
    // set that is not empty first asks, and on Yes forgets its states (its
    // members stay). Nothing selected: "No pivots selected".
    void set_animation_set();
    // "Show Selection": the animated pivots become the pivot selection.
    void select_animation_set();
    // The "Animation Curve" window while its box is set.
    void draw_animation_curve_window();
    // The "Editor Settings" table of the element kinds.
    void draw_element_kind_table();
    // The list entries of the elements whose type the editor shows, from
    // the last entry to the first; with autoscroll and autoopen for the
    // element under the mouse when follow_active.
    void draw_list_entries(bool follow_active);

    kvn_keystone2& editor_;
    kvn_keystone2_monitors_section monitors_section_;
    std::array<char, 64> title_buffer_{};
    bool curve_window_sized_ = false;
};
