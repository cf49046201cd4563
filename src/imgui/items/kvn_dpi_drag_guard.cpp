/*
 * Separates reading the desktop, deciding and reacting, so that the decision depends only on the
 * situation passed in. The guard reads a situation, decides, and reacts with at most a log note.
 */
#include "imgui/items/kvn_dpi_drag_guard.h"

#include <wx/display.h>
#include <wx/utils.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/report/kvn_report.h"

kvn_dpi_drag_decision decide_dpi_drag_guard(const kvn_dpi_drag_situation& situation) {
    kvn_dpi_drag_decision decision;
    // The whole part of the factor: 1 pixel below a factor of 2.
    const int shrink = static_cast<int>(situation.dpi_scale);
    decision.confine_to = situation.work_area;
    // Deflate takes the amount off every side. A factor of 1.5 gives 1, so a work area of 1920 by
    // 1040 at (0, 0) becomes 1918 by 1038 at (1, 1), and a pointer at x = 0 is already outside.
    decision.confine_to.Deflate(shrink, shrink);
    // Both early returns leave confine false, although confine_to is filled in.
    if (decision.confine_to.Contains(situation.pointer)) return decision;
    if (situation.origin_scale.x == situation.pointer_scale.x && situation.origin_scale.y == situation.pointer_scale.y)
        return decision;
    decision.confine = true;
    return decision;
}

void react_to_dpi_drag_decision(const kvn_dpi_drag_decision& decision) {
    if (decision.confine) log_info_once("S025: Cannot drag UI windows to monitors with different DPI scale");
}

namespace {

kvn_dpi_drag_situation read_desktop_drag_situation() {
    kvn_dpi_drag_situation situation;
    situation.work_area = wxDisplay().GetClientArea();  // the primary monitor
    situation.dpi_scale = get_dpi_scale();
    situation.pointer = wxGetMousePosition();
    const kvn_monitor_info origin = get_monitor_geometry(wxPoint(1, 1));
    const kvn_monitor_info under = get_monitor_geometry(situation.pointer);
    situation.origin_scale = wxRealPoint(origin.scale_x, origin.scale_y);
    situation.pointer_scale = wxRealPoint(under.scale_x, under.scale_y);
    return situation;
}

}  // namespace

void run_dpi_drag_guard(const kvn_dpi_drag_situation_reader& reader) {
    // The reader is tested first because calling an empty std::function throws.
    react_to_dpi_drag_decision(decide_dpi_drag_guard(reader ? reader() : read_desktop_drag_situation()));
}
