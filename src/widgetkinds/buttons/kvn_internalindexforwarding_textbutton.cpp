/*
 * Both entry points meet in set_value_from, which stores one number and sends the target another.
 */
#include "widgetkinds/buttons/kvn_internalindexforwarding_textbutton.h"

#include "widgets/events/kvn_io_event.h"
#include "widgets/kvn_target_notification.h"

void kvn_internalindexforwarding_textbutton::set_value_from(const kvn_io_event& event) {
    // The qualified call bypasses the override below, which would call back into here without end.
    kvn_widget::setValue(event.value);
    notify_widget_target(target, target_index, event.raw_value, kind_forwarded);
}

void kvn_internalindexforwarding_textbutton::setValue(float v) { set_value_from(kvn_io_event{v, v, 0, 0}); }
