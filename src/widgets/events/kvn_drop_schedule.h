// The deferred delivery of an ImGui widget drop. A drop made while ImGui
// items are drawn may change the widget trees being drawn, so it can be
// held back and delivered in the next frame by the first widget whose
// update runs (kvn_widget::update calls deliver_pending_drop).
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

// When a drop is pending, delivers it (the pending dropped widget's
// dropped_on with the pending target and value) and forgets it; nothing
// else happens in that call. Otherwise, with schedule set, remembers this
// drop as the pending one.
void schedule_drop(const kvn_wptr<kvn_widget>& target, const kvn_wptr<kvn_widget>& dropped, bool schedule,
                   std::uint32_t value);
// schedule_drop without a drop of its own.
void deliver_pending_drop();
bool is_drop_pending();
