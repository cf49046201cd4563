// kvn_preloadtab: one tab of the Preload panel: the main tab, which lists
// every place, or a custom tab with chosen places (one place may be on
// several tabs). Its element in the tabs' state is "tab" with the title and
// the place numbers ("indexes", each followed by a comma).
//
// It draws its toolbar and its places as icons or as a sortable list, and
// turns clicks and the selection band into the canvas's selection.
//
// GUI thread only.
#pragma once
#include <set>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "preload/kvn_preloadsdisplayfilter_list.h"

class TiXmlElement;
class kvn_config;
class kvn_preloadscanvas;
class kvn_preloadspacebase;
struct ImGuiTableSortSpecs;

class kvn_preloadtab {
public:
    // View modes.
    static constexpr int view_icons = 0;
    static constexpr int view_list = 1;
    // The position of a place not on the tab.
    static constexpr int not_listed = -33;
    // The zoom slider's limits (tenths).
    static constexpr int zoom_least_tenths = 3;
    static constexpr int zoom_most_tenths = 15;
    // The icon edge at zoom 1.
    static constexpr float icon_edge_at_full_zoom = 144.0f;

    // The store keeps the preview option; it outlives the tab.
    kvn_preloadtab(kvn_config& config, wxString title, bool custom, float zoom);
    // Writes the preview option back to the settings.
    ~kvn_preloadtab();
    kvn_preloadtab(const kvn_preloadtab&) = delete;
    kvn_preloadtab& operator=(const kvn_preloadtab&) = delete;

    const wxString& get_title() const { return title; }
    void set_title(const wxString& text) { title = text; }
    bool is_custom() const { return custom; }
    float get_zoom() const { return zoom; }
    void set_zoom(float value) { zoom = value; }
    int get_view_mode() const { return view_mode; }
    void set_view_mode(int mode) { view_mode = mode == view_list ? view_list : view_icons; }
    bool get_preview() const { return preview; }
    void set_preview(bool on) { preview = on; }
    // The list view re-sorts at its next drawing.
    void request_resort() { resort = true; }
    kvn_preloadsdisplayfilter_list& get_filters() { return filters; }
    const kvn_preloadsdisplayfilter_list& get_filters() const { return filters; }

    // The places in tab order.
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;

    // Appends the tab's "tab" element to parent.
    void store_xml(TiXmlElement& parent) const;
    // Adds the places the element's "indexes" name; a token that is no
    // number or names no place is skipped.
    void load_xml(const TiXmlElement& element, kvn_preloadscanvas& canvas);

    // The place's position in places; not_listed when absent.
    int position_of(const kvn_wptr<kvn_preloadspacebase>& place) const;
    // The selection's answer to a click on place, with the modifiers given.
    void click_place(kvn_preloadscanvas& canvas, const kvn_wptr<kvn_preloadspacebase>& place, bool ctrl, bool shift);
    // The canvas's selection is removed at the next drawing: the main tab
    // empties those places, a custom tab drops its references to them.
    void request_remove_selected(const kvn_preloadscanvas& canvas);
    bool has_pending_removals() const { return !pending_removals.empty(); }
    // Works off the pending removals (one canvas undo step when any).
    void apply_pending_removals(kvn_preloadscanvas& canvas);

    // The icon edge for the zoom.
    float icon_edge() const { return icon_edge_at_full_zoom * zoom; }
    // The zoom slider's value for a zoom, and the zoom for a value (clamped
    // to the slider's range).
    static int zoom_tenths(float zoom);
    static float zoom_from_tenths(int tenths);

    // Orders by place number.
    static bool compare_by_index(const kvn_wptr<kvn_preloadspacebase>& a, const kvn_wptr<kvn_preloadspacebase>& b);
    // Orders by the table's sort specifications (places without media last
    // unless the Index column sorts).
    static bool compare_by_sort_specs(const ImGuiTableSortSpecs& specs, const kvn_wptr<kvn_preloadspacebase>& a,
                                      const kvn_wptr<kvn_preloadspacebase>& b);

    // Draws the toolbar and the view; once a frame while shown.
    void draw(kvn_preloadscanvas& canvas);

private:
    kvn_config& config_;
    wxString title;
    bool custom;
    float zoom;
    bool resort = false;
    bool preview = true;
    kvn_preloadsdisplayfilter_list filters;
    int view_mode = view_icons;
    std::set<kvn_wptr<kvn_preloadspacebase>> pending_removals;

    void draw_toolbar(kvn_preloadscanvas& canvas);
    void draw_icons(kvn_preloadscanvas& canvas);
    void draw_plus_tile(kvn_preloadscanvas& canvas);
    void draw_selection_band(kvn_preloadscanvas& canvas);
    void draw_list(kvn_preloadscanvas& canvas);
};
