#include "widgets/events/kvn_drop_schedule.h"

#include "widgets/kvn_widget.h"

namespace {

struct pending_drop {
    kvn_wptr<kvn_widget> dropped;
    kvn_wptr<kvn_widget> target;
    std::uint32_t value = 0;
    bool pending = false;
};

pending_drop& pending() {
    static pending_drop drop;
    return drop;
}

}  // namespace

void schedule_drop(const kvn_wptr<kvn_widget>& target, const kvn_wptr<kvn_widget>& dropped, bool schedule,
                   std::uint32_t value) {
    pending_drop& drop = pending();
    if (drop.pending) {
        // Forgotten before the delivery: a dropped_on that throws must not
        // leave the drop to be delivered again every frame.
        const pending_drop due = drop;
        drop = pending_drop{};
        if (due.dropped) due.dropped->dropped_on(due.target, due.value);
        return;
    }
    if (schedule) drop = pending_drop{dropped, target, value, true};
}

void deliver_pending_drop() { schedule_drop(kvn_wptr<kvn_widget>(), kvn_wptr<kvn_widget>(), false, 0); }

bool is_drop_pending() { return pending().pending; }
