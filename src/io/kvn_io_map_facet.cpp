/*
 * Handles mouse input, drops and lighting for one map key, and reaches the rest of the IO code
 * through its receiver. Mouse input leaves through post or, with Shift held, through dropped_on;
 * applied values come in through show_io_value, which restarts the flash that flash_opacity fades.
 * The receiver pointer can turn null during the facet's life, so the methods that use it after
 * construction test it first.
 */
#include "io/kvn_io_map_facet.h"

#include <algorithm>

#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_key_connector.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

constexpr std::int64_t flash_ms = 1000;
constexpr float flash_weak = 0.4f;   // sliders, faders and claviature keys
constexpr float flash_knob = 0.16f;  // knobs

}  // namespace

kvn_io_map_facet::kvn_io_map_facet(kvn_io_skin::device_type device, std::int32_t shape, kvn_iobase& receiver,
                                   std::int32_t keyA, std::int32_t keyB, fractions rectangle)
    : device_(device), shape_(shape), receiver_(&receiver), keyA_(keyA), keyB_(keyB), rectangle_(rectangle) {
    // The receiver gets a bare pointer to this facet, so the destructor has to take it back unless
    // receiver_gone has already cleared receiver_.
    receiver_->add_key_facet(this, keyA_, keyB_);
}

kvn_io_map_facet::~kvn_io_map_facet() {
    if (receiver_) receiver_->remove_key_facet(this);
}

bool kvn_io_map_facet::presses() const {
    return shape_ == kvn_io_skin::button || shape_ == kvn_io_skin::white_key || shape_ == kvn_io_skin::black_key;
}

void kvn_io_map_facet::connect_widget(const kvn_wptr<kvn_widget>& widget) {
    if (!receiver_) return;
    // The connector lives for this one call, and its result is dropped: a widget without an
    // address leaves the map unchanged with no message.
    kvn_io_key_connector(*receiver_, keyA_, keyB_, shape_).connect_widget(widget);
}

void kvn_io_map_facet::connect_patch(const wxString& set_address, std::int32_t patch_index) {
    if (!receiver_) return;
    kvn_io_key_connector(*receiver_, keyA_, keyB_, shape_).connect_patch(set_address.utf8_string(), patch_index);
}

void kvn_io_map_facet::show_io_value(float value) {
    value_ = value;
    flash_time_ = kvn_shell::engine_time_ms();
}

void kvn_io_map_facet::post(float value) {
    if (!receiver_) return;
    kvn_io_event event;
    event.value = value;
    event.raw_value = value;
    event.mode = kvn_io_event::mode_fix;
    event.source = kvn_io_event::source_map_keys;
    receiver_->post_event(keyA_, keyB_, event);
}

// Lit at 5000 and asked at 5250, 750 ms remain and the strength is 0.75: a button shows 0.75, a
// knob 0.12, the other shapes 0.3.
float kvn_io_map_facet::flash_opacity(std::int64_t now) const {
    const std::int64_t remaining = flash_time_ - now + flash_ms;
    if (remaining <= 0) return 0.0f;
    const float strength = static_cast<float>(remaining) / static_cast<float>(flash_ms);
    if (shape_ == kvn_io_skin::button) return strength;
    if (shape_ == kvn_io_skin::knob) return flash_knob * strength;
    return flash_weak * strength;
}

void kvn_io_map_facet::refresh_previews(int frame_counter) {
    // Fetches at counter 0, 52, 104 and so on; between these, and after the receiver has gone, the
    // last previews stay.
    if (receiver_ && frame_counter % preview_frames == 0) previews_ = receiver_->get_key_previews(keyA_, keyB_);
}

void kvn_io_map_facet::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    // The target hears of the event before the Shift test, so it is notified of Shift gestures
    // too.
    if (target) {
        t_widget_notification notification;
        notification.id = static_cast<float>(target_index);
        notification.value = get_value();
        notification.kind = static_cast<float>(event.kind);
        target->receive_notification(notification);
    }
    // With Shift held the facet itself is being dragged, so no key event may be posted. The
    // release counts as a drop on the registry's drop target; a null target is refused in
    // dropped_on.
    if (kvn_is_shift_down()) {
        if (event.kind == kvn_mouse_kind::release) {
            const kvn_widgetregistry* registry = receiver_ ? receiver_->receivers().services().registry() : nullptr;
            dropped_on(registry ? registry->drop_target : kvn_wptr<kvn_widget>(), 0);
        }
        return;
    }
    switch (event.kind) {
        case kvn_mouse_kind::hover: light(kvn_shell::engine_time_ms()); break;
        case kvn_mouse_kind::drag: {
            const float height = screen_rect.y2 - screen_rect.y1;
            // A facet without height would divide by zero below.
            if (height == 0.0f) break;
            // The share runs from 0 at y1 to 1 at y2: between 100 and 300, y 150 posts 0.25. The
            // clamp holds the value at an end when the pointer leaves the facet. Drags post for
            // every shape, the pressing ones included.
            const float share = (static_cast<float>(event.y) - screen_rect.y1) / height;
            post(std::clamp(share, 0.0f, 1.0f));
            break;
        }
        case kvn_mouse_kind::press:
            if (presses()) post(1.0f);
            break;
        case kvn_mouse_kind::release:
            if (presses()) post(0.0f);
            break;
        default: break;
    }
}

bool kvn_io_map_facet::dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t /*value*/) {
    if (!onto || onto->get_type_id() != status_field_kind) return false;
    if (receiver_) receiver_->remove_key_lines(keyA_, keyB_);
    return true;
}
