/*
 * Calls the target directly with four floats, the index converted to float; an empty target is
 * skipped.
 */
#include "widgets/kvn_target_notification.h"

void notify_widget_target(const kvn_wptr<kvn_widget>& target, std::int32_t target_index, float value, float kind) {
    if (!target) return;
    target->receive_notification(t_widget_notification{static_cast<float>(target_index), value, 0.0f, kind});
}
