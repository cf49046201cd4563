/*
 * Holds back a requested value and applies it in a later frame update. setValue and set_value_from
 * both end in request, which overwrites the value and restarts the wait, so a steady stream of
 * requests keeps postponing the change.
 */
#include "widgets/events/kvn_ioreceiver_widget.h"

#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

std::int32_t engine_ms() { return static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

void register_for_updates(kvn_widget& widget) {
    const kvn_wptr<kvn_widget> self = widget.self();  // throws without a strong owner
    kvn_app_context::current().registry()->add_updating_widget(self);
}

}  // namespace

kvn_ioreceiver_widget::kvn_ioreceiver_widget(std::int32_t delay_ms) : delay(delay_ms) { register_for_updates(*this); }

void kvn_ioreceiver_widget::setValue(float v) { request(v); }

void kvn_ioreceiver_widget::request(float v) {
    pending_value = v;
    request_time = engine_ms();
    pending = true;
}

void kvn_ioreceiver_widget::update() {
    // The wait must be exceeded, not just reached: with a delay of 100, a request at 1000 is
    // applied at 1101 or later.
    if (pending && engine_ms() - request_time > delay) {
        // Cleared first, so a request made while the target handles the notification stays
        // waiting.
        pending = false;
        // The qualified call matters: the virtual setValue would only file another request.
        kvn_widget::setValue(pending_value);
        // The requested number, not the clamped value: owners use it as is.
        if (target) {
            target->receive_notification(
                t_widget_notification{static_cast<float>(target_index), pending_value, 0.0f, kind_value_set});
        }
    }
    kvn_widget::update();
}

kvn_ioreceiver_widget_indexed::kvn_ioreceiver_widget_indexed(std::int32_t delay_ms) : kvn_ioreceiver_widget(delay_ms) {}

void kvn_ioreceiver_widget_indexed::set_value_from(const kvn_io_event& event) {
    last_event = event;
    request(event.raw_value);
}
