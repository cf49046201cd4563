// The pivot selection's side of kvn_pivot: its static members reach the
// selection of the application context and move the selected pivots as a
// group.
#include "widgets/pivots/kvn_pivot.h"

#include <algorithm>

#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_store_widget_undo_state.h"

namespace {

// Looked up anew on each call, so the functions below work on the selection of whichever
// application context is current.
kvn_pivot_selection& selected_pivots() { return kvn_app_context::current().pivot_selection(); }

// A coordinate kept inside 0..1.
float pivot_clamped_to_unit(float value) { return value > 1.0f ? 1.0f : std::max(0.0f, value); }

}  // namespace

bool kvn_pivot::is_selected(const kvn_pivot* pivot) { return selected_pivots().contains(pivot); }

void kvn_pivot::set_selected(kvn_pivot* pivot, bool on) { selected_pivots().set_selected(pivot, on); }

void kvn_pivot::clear_selection() { selected_pivots().clear(); }

void kvn_pivot::set_selection(const selection_set& pivots) { selected_pivots().assign(pivots); }

const kvn_pivot::selection_set& kvn_pivot::get_selection() { return selected_pivots().pivots(); }

void kvn_pivot::remember_selection_positions() {
    for (kvn_pivot* pivot : selected_pivots().pivots()) pivot->drag_start = {pivot->x, pivot->y};
}

void kvn_pivot::move_selection(double dx, double dy, bool record_undo) {
    for (kvn_pivot* pivot : selected_pivots().pivots()) {
        pivot->x = static_cast<float>(dx + pivot->drag_start.first);
        pivot->y = static_cast<float>(dy + pivot->drag_start.second);
        if (pivot->clamp_to_unit) {
            pivot->x = pivot_clamped_to_unit(pivot->x);
            pivot->y = pivot_clamped_to_unit(pivot->y);
        }
        if (record_undo) {
            // Recorded after the assignment, since the undo state is read from the pivot's current
            // x and y.
            store_widget_undo_state(*pivot, kvn_undo_mode::record);
            pivot->notify_moved();
        } else {
            pivot->notify_moving();
        }
    }
}

void kvn_pivot::store_selection_undo_states(const kvn_pivot* pivot) {
    // Releasing an unselected pivot must not add undo states to a group that it did not move.
    if (!is_selected(pivot)) return;
    for (kvn_pivot* member : selected_pivots().pivots()) store_widget_undo_state(*member, kvn_undo_mode::record);
}
