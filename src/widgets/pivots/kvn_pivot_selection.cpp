/*
 * Looks up and changes the set of selected pivots by address alone, without dereferencing a pivot.
 */
#include "widgets/pivots/kvn_pivot_selection.h"

bool kvn_pivot_selection::contains(const kvn_pivot* pivot) const {
    // The set's keys are non-const pointers; the lookup changes nothing through them.
    return pivots_.contains(const_cast<kvn_pivot*>(pivot));
}

void kvn_pivot_selection::set_selected(kvn_pivot* pivot, bool on) {
    if (on) {
        pivots_.insert(pivot);
    } else {
        pivots_.erase(pivot);
    }
}

void kvn_pivot_selection::assign(const pivot_set& pivots) {
    if (&pivots == &pivots_) return;
    pivots_ = pivots;
}
