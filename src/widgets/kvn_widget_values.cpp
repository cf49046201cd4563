// The value operations of kvn_widget, its value fade and its OSC handling.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <wx/log.h>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_replier.h"
#include "control/kvn_osc_reply.h"
#include "foundation/report/kvn_report.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_eventlistener.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/kvn_widget.h"

float kvn_widget::get_value() const { return static_cast<float>(value); }

float kvn_widget::get_default_value() const { return default_value; }

void kvn_widget::set_default_value(float v) { default_value = v; }

// Takes the setValue path, so the base version clamps the default and tells listeners;
// set_default_value stores it as given.
void kvn_widget::reset_value() { setValue(default_value); }

void kvn_widget::set_value_from(const kvn_io_event& event) { setValue(event.value); }

// Stores first and notifies second, so listeners that read the widget see the new value. They are
// notified even when the value did not change.
void kvn_widget::setValue(float v) {
    store_clamped_value(v);
    // A widget being destroyed has no strong owner left and cannot be
    // handed to listeners; it is skipped rather than failing the caller.
    if (kvn_eventlistener::listeners().empty() || strong_count() <= 0) return;
    notify_event_listeners(value_set_event_name, self());
}

void kvn_widget::store_clamped_value(float v) {
    // In this order a NaN passes the clamp and is caught below.
    value = std::min(std::max(v, 0.0f), 1.0f);
    // std::max and std::min return their first argument when a comparison is false, as it is with
    // NaN. With the arguments of std::max swapped, a NaN would become 0 without the log line.
    if (std::isnan(value)) {
        wxLogDebug("NaN in kvn_widget::setValue");
        value = 0.0;
    }
}

// The swap keeps range_min <= range_max, which std::clamp in set_scaled_value requires. The stored
// value stays normalised, so a new range changes what get_scaled_value returns without a
// notification.
void kvn_widget::set_range(double minimum, double maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    range_min = minimum;
    range_max = maximum;
}

// Maps the stored 0..1 value onto the range: with -10..10 and a value of 0.25, the span is 20 and
// the result -5.
float kvn_widget::get_scaled_value() const {
    const auto span = static_cast<float>(range_max - range_min);
    return static_cast<float>(range_min + span * value);
}

// The inverse of get_scaled_value: in a range of 0..200, 50 is stored as 0.25, and 300 is first
// clamped to 200 and stored as 1.
void kvn_widget::set_scaled_value(double x, bool use_virtual) {
    const double clamped = std::clamp(x, range_min, range_max);
    // An empty range divides 0 by 0; setValue turns the NaN into 0.
    const auto normalised = static_cast<float>((clamped - range_min) / static_cast<float>(range_max - range_min));
    if (use_virtual) {
        setValue(normalised);
    } else {
        // The qualified call runs this class's own setValue and bypasses an override in a derived
        // class.
        kvn_widget::setValue(normalised);
    }
}

// Makes the fade on first use and, in that same call, registers the widget for updates. The
// strong_count test comes before self() because a weak reference can only be made to an object
// with a strong owner.
kvn_value_fade& kvn_widget::get_value_fade() {
    if (!value_fade) {
        value_fade = std::make_unique<kvn_value_fade>();
        auto* registry = kvn_app_context::current().registry();
        if (registry && strong_count() > 0) registry->add_updating_widget(self());
    }
    return *value_fade;
}

// ---- OSC ---------------------------------------------------------------

bool kvn_widget::receive_osc(const kvn_osc_received_message& message, const std::string& message_id) {
    // Returns whether the message was handled. With an identifier, the arguments "7", "info" put
    // the command at index 1; without one, "info" is expected at index 0.
    const std::size_t count = message.argument_count();
    if (count == 0) return false;
    std::size_t command = 0;
    if (!message_id.empty()) {
        command = 1;  // the first argument is the message identifier
        if (count <= command) {
            KVN_INFO("IO018: OSC message received with idstring but no command");
            return false;
        }
    }
    // "info" is answered before osc_message is tried, so it does not reach the value handling.
    if (osc_arg_is_string(message, command, "info")) {
        kvn_osc_replier* replier = message.replier();
        if (!replier) throw std::runtime_error("kvn_widget::receive_osc: no OSC reply channel");
        kvn_osc_reply& reply = replier->begin_reply(message, message_id);
        // The widget's content has to go in between begin_reply and finish_reply.
        osc_append_reply(reply);
        replier->finish_reply(reply);
        return true;
    }
    return osc_message(message, message_id);
}

// Accepts a number as the new value, skipping the identifier if there is one. It goes through
// set_value_from, so with the base setValue a received 1.5 is stored as 1. A missing or
// non-numeric argument gives false and leaves the value alone.
bool kvn_widget::osc_message(const kvn_osc_received_message& message, const std::string& message_id) {
    const std::size_t first = message_id.empty() ? 0 : 1;
    if (first >= message.argument_count() || !osc_arg_is_number(message, first)) return false;
    const auto number = static_cast<float>(osc_arg_as_double(message, first));
    set_value_from(kvn_io_event{number, number, kvn_io_event::mode_fix, kvn_io_event::source_osc});
    return true;
}

// Replies with the normalised value, not the one scaled to the range.
void kvn_widget::osc_append_reply(kvn_osc_reply& reply) { reply.append_float(get_value()); }
