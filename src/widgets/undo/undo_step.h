// undo_step: one step of the global undo history, the objects that changed
// together and the step's group.
#pragma once
#include <cstdint>
#include <functional>
#include <set>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

// Orders the objects of a step by their address. A reference that has gone
// empty keeps its place, because it is ordered by its (unchanging) owner
// record first; ordering by the target alone would move it to the front and
// leave the set unsorted.
struct undo_object_order {
    bool operator()(const kvn_wptr<kvn_widget>& a, const kvn_wptr<kvn_widget>& b) const {
        if (a.owner_record() != b.owner_record())
            return std::less<const kvn_ptrbase*>{}(a.owner_record(), b.owner_record());
        return a < b;
    }
};

struct undo_step {
    // Group 1: applied even when some objects no longer exist. Any other
    // group, such as 0 (the group of every drawn frame): dropped when one of
    // its objects has vanished.
    static constexpr std::int32_t needs_every_object = 0;
    static constexpr std::int32_t apply_to_survivors = 1;

    std::set<kvn_wptr<kvn_widget>, undo_object_order> objects;  // each object once
    std::int32_t group = needs_every_object;
};
