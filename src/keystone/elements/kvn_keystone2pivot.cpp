/*
 * Implements one control point of a warp grid: an output position, a colour and a second handle
 * for its place in the texture. The position is kept relative to the owning element and converted
 * on the way in and out. Setters, dragging, loading, undo and animation announce their changes
 * through notify_moved, which stays silent while pivot_apply_counter is above zero. notify_moving
 * also marks the owner's mesh dirty, so that the next draw rebuilds it. A list of stored states
 * lets apply_position blend position and colour between neighbouring entries.
 */
#include "keystone/elements/kvn_keystone2pivot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include <tinyxml.h>
#include <wx/string.h>

#include "control/kvn_osc_reply.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/xml/kvn_xml_values.h"
#include "keystone/elements/kvn_keystone2pivot_owner.h"
#include "keystone/elements/kvn_pivot_apply_scope.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_target_notification.h"

namespace {

constexpr double keystone_pivot_handle_px = 9.0;
constexpr kvn_color keystone_pivot_grey{0.45f, 0.45f, 0.45f, 1.0f};
constexpr kvn_color keystone_uv_handle_green{0.0f, 1.0f, 0.0f, 1.0f};

// A finite attribute read as a double; anything else leaves value as it is.
void keystone_pivot_read_finite(const TiXmlElement* element, const char* name, double& value) {
    auto* readable = const_cast<TiXmlElement*>(element);  // the reader only reads
    // Starting from the present value makes a missing attribute a no-op; the check below then only
    // has to reject NaN and infinity.
    double read = value;
    xml_get_double(readable, {name, &read});
    if (std::isfinite(read)) value = read;
}

// The colour of element's child "color", keeping every channel that is
// missing, unreadable, NaN or infinite there.
void keystone_pivot_read_color(const TiXmlElement& color_element, kvn_color& color) {
    // Starts as a copy, so channels that aren't read keep their values. Each channel is then
    // checked by itself, so a NaN in red doesn't discard a good green.
    kvn_color read = color;
    color_load_xml(read, color_element);
    if (std::isfinite(read.r)) color.r = read.r;
    if (std::isfinite(read.g)) color.g = read.g;
    if (std::isfinite(read.b)) color.b = read.b;
    if (std::isfinite(read.a)) color.a = read.a;
}

// One channel as a byte: clamped to 0..1 (NaN as 0), times 255, truncated.
std::uint32_t keystone_pivot_channel_byte(float channel) {
    // Written as "not greater than 0" because every comparison with NaN is false, which sends NaN
    // to 0 together with the negatives.
    const float clamped = !(channel > 0.0f) ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    // Truncates instead of rounding: 0.5 gives 127.5 and becomes 127. Only exactly 1 or more
    // reaches 255.
    return static_cast<std::uint32_t>(clamped * 255.0f);
}

}  // namespace

// ---- making and the registry ---------------------------------------------------

kvn_keystone2pivot::kvn_keystone2pivot(kvn_keystone2pivot_owner* element, std::int32_t number)
    : owner(element), color(get_current_color()) {
    // The other methods use owner without testing it and rely on this check.
    if (!owner) throw std::invalid_argument("kvn_keystone2pivot: no owner");
    const kvn_wptr<kvn_keystone2pivot> self(this);
    // Grid pivots are grey, UV handles green, unless selected.
    keeps_drawing_colour = true;
    uv_handle.keeps_drawing_colour = true;
    uv_handle.parent = self;
    // Notifications from the UV handle carry uv_handle_index as their id, and receive_notification
    // recognises them by it.
    uv_handle.set_target(kvn_wptr<kvn_widget>(self), uv_handle_index);
    set_name(wxString::Format("%d", number));
}

kvn_keystone2pivot::~kvn_keystone2pivot() = default;

// ---- geometry ------------------------------------------------------------------

std::pair<double, double> kvn_keystone2pivot::get_output_position() const {
    // With the element at 0.2 and the pivot at 0.1 the output position is 0.3. set_output_position
    // does the reverse and stores 0.1 when given 0.3.
    const auto [ex, ey] = owner->get_element_position();
    return {static_cast<double>(x) + ex, static_cast<double>(y) + ey};
}

// Stores the difference to the element's current position, so the pivot travels along when the
// element moves later.
void kvn_keystone2pivot::set_output_position(std::pair<double, double> position) {
    const auto [ex, ey] = owner->get_element_position();
    x = static_cast<float>(position.first - ex);
    y = static_cast<float>(position.second - ey);
    notify_moved();
}

// This is where the UV handle stands, which is separate from the uv pair that set_uv changes.
std::pair<double, double> kvn_keystone2pivot::get_base_position() const {
    return {uv_handle.get_x(), uv_handle.get_y()};
}

void kvn_keystone2pivot::set_uv_position(std::pair<double, double> position) {
    uv_handle.set_position_d(position);
    notify_moved();
}

void kvn_keystone2pivot::move_uv_to(std::pair<double, double> position) {
    uv_handle.move_to_d(position);
    notify_moved();
}

void kvn_keystone2pivot::set_uv(std::pair<double, double> value) {
    uv = value;
    notify_moved();
}

void kvn_keystone2pivot::set_color(const kvn_color& rgba) {
    color = rgba;
    notify_moved();
}

bool kvn_keystone2pivot::is_owner_in_pivot_mode() const { return owner->get_edit_mode() == 2; }

// ---- drawing -----------------------------------------------------------------------

void kvn_keystone2pivot::draw() {
    // The global set_color is called with its :: prefix because the member of the same name would
    // overwrite the pivot's stored colour and send a notification on each draw.
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    ::set_color(keystone_pivot_grey);
    draw_handle(keystone_pivot_handle_px, keystone_pivot_handle_px, false);
}

void kvn_keystone2pivot::draw_uv_handle() {
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    ::set_color(keystone_uv_handle_green);
    uv_handle.set_bbox(get_bbox());
    uv_handle.draw_handle(keystone_pivot_handle_px, keystone_pivot_handle_px, false);
}

// ---- widget operations -----------------------------------------------------------

void kvn_keystone2pivot::handle_mouseevent(const t_widget_mouse_event& event) {
    // Selection is updated before the base class handles the event, on release as well as on
    // press.
    if (event.kind == kvn_mouse_kind::press || event.kind == kvn_mouse_kind::release) {
        kvn_selectablepivot<kvn_keystone2pivot>::set_selected(this, true);
    }
    kvn_pivot::handle_mouseevent(event);
    // Sent after the base class has handled the drag, so that listeners read the position it left.
    if (event.kind == kvn_mouse_kind::drag) notify_moved();
}

void kvn_keystone2pivot::receive_notification(const t_widget_notification& notification) {
    const float kind_of = notification.kind;
    if (kind_of == kind_handle_dragged || kind_of == 1.0f || kind_of == kind_moved) {
        // Movement messages are passed on only when they come from the UV handle and the pivot has
        // a target. They go out under the pivot's own target_index, so the target sees the pivot
        // as the sender and not its handle.
        if (notification.id == static_cast<float>(uv_handle_index) && target) {
            notify_widget_target(target, target_index, 0.0f, kind_moved);
        }
        return;
    }
    // Value messages go to the base class; the remaining kinds are dropped.
    if (kind_of == kind_value_set) kvn_pivot::receive_notification(notification);
}

// The reply has no field names, so receivers depend on this order: x, y, z, UV handle x and y, the
// uv pair, then the colour.
void kvn_keystone2pivot::osc_append_reply(kvn_osc_reply& reply) {
    reply.append_float(x);
    reply.append_float(y);
    reply.append_float(z);
    reply.append_float(uv_handle.get_x());
    reply.append_float(uv_handle.get_y());
    reply.append_float(static_cast<float>(uv.first));
    reply.append_float(static_cast<float>(uv.second));
    // Red goes into the highest byte and alpha into the lowest. A grey of 0.45 with full alpha
    // gives 114 (0x72) per colour channel and packs to 0x727272FF.
    reply.append_rgba(keystone_pivot_channel_byte(color.r) << 24 | keystone_pivot_channel_byte(color.g) << 16 |
                      keystone_pivot_channel_byte(color.b) << 8 | keystone_pivot_channel_byte(color.a));
}

void kvn_keystone2pivot::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("Keystone2Pivot");
    TiXmlElement* written = element.get();
    // Despite their names, these attributes hold the UV handle's position, not the uv pair.
    const double u_coord = uv_handle.get_x();
    const double v_coord = uv_handle.get_y();
    xml_put_double(xml_put_double(written, {"u_coord", &u_coord}), {"v_coord", &v_coord});
    color_save_xml(color, *written);
    kvn_pivot::store_xml(written);
    save_animateable(written);
    parent->LinkEndChild(element.release());
}

void kvn_keystone2pivot::load_xml(const TiXmlElement* element, std::int32_t load_mode) {
    // Missing coordinates load as 0, unlike a missing colour, which keeps the pivot's present one.
    double u_coord = 0.0;
    double v_coord = 0.0;
    keystone_pivot_read_finite(element, "u_coord", u_coord);
    keystone_pivot_read_finite(element, "v_coord", v_coord);
    uv_handle.set_position_d({u_coord, v_coord});
    if (const TiXmlElement* color_element = element->FirstChildElement("color")) {
        keystone_pivot_read_color(*color_element, color);
    }
    // The position must be loaded before the animation states, because load_animateable uses x and
    // y as defaults for states that lack their own.
    if (const TiXmlElement* pivot = element->FirstChildElement("Pivot")) kvn_pivot::load_xml(pivot, load_mode);
    load_animateable(element, load_mode);
    notify_moved();
}

// ---- undo history ------------------------------------------------------------------

std::shared_ptr<void> kvn_keystone2pivot::get_undo_state() {
    // The snapshot covers the handle position, the pivot position and the colour. The uv pair and
    // the animation states aren't part of it, so undo leaves them alone.
    auto state = std::make_shared<t_keystone_pivot_undoable>();
    state->uv_handle_position = get_base_position();
    state->pivot_position = {x, y};
    state->color = color;
    return state;
}

void kvn_keystone2pivot::set_undo_state(std::shared_ptr<void> state) {
    if (!state) throw std::runtime_error("Null pointer");
    // The type is erased in the shared_ptr<void> and can't be checked here, so only a state made
    // by get_undo_state may be passed in.
    const auto* stored = static_cast<const t_keystone_pivot_undoable*>(state.get());
    {
        // While this scope lives, notify_moved holds its announcements back, so listeners don't
        // see a new position with an old colour or handle. The call after the block announces the
        // finished state once.
        const kvn_pivot_apply_scope applying;
        set_position_d(stored->pivot_position);
        color = stored->color;
        notify_moved();
        uv_handle.set_position_d(stored->uv_handle_position);
        notify_moved();
    }
    notify_moved();
}

void kvn_keystone2pivot::notify_moved() {
    if (pivot_apply_counter <= 0) kvn_pivot::notify_moved();
}

void kvn_keystone2pivot::notify_moving() {
    // Marked before the base class tells others, so a redraw triggered by that message already
    // finds the mesh due for rebuilding.
    owner->mark_mesh_dirty();
    kvn_pivot::notify_moving();
}

// ---- animation -------------------------------------------------------------------------

t_keystone_pivot_animateable kvn_keystone2pivot::capture_state() const {
    return t_keystone_pivot_animateable{static_cast<double>(x), static_cast<double>(y), color};
}

void kvn_keystone2pivot::apply_position(float position) {
    // NaN, negative positions and an empty list leave the pivot as it is, without a notification.
    if (std::isnan(position) || position < 0.0f || states.empty()) return;
    const auto count = static_cast<std::int64_t>(states.size());
    // The whole part of position selects a state and the fraction blends towards the next one.
    // With three states, 1.25 gives lo = 1, hi = 2 and f = 0.25, a quarter of the way from state 1
    // to state 2.
    const std::int64_t lo = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(position)));
    const std::int64_t hi = std::min<std::int64_t>(count - 1, static_cast<std::int64_t>(std::ceil(position)));
    // The upper index is capped at the last state, so with three states 2.5 blends state 2 with
    // itself and holds it, whereas 3.0 makes lo = 3 and changes nothing.
    if (std::max(lo, hi) >= count) return;
    const float f = position - static_cast<float>(lo);
    // a is the later state and b the earlier one, so mix runs from b to a.
    const t_keystone_pivot_animateable& a = states[static_cast<std::size_t>(hi)];
    const t_keystone_pivot_animateable& b = states[static_cast<std::size_t>(lo)];
    const auto mix = [f](float from, float to) { return from + (to - from) * f; };
    color = kvn_color{mix(b.color.r, a.color.r), mix(b.color.g, a.color.g), mix(b.color.b, a.color.b),
                      mix(b.color.a, a.color.a)};
    x = mix(static_cast<float>(b.transX), static_cast<float>(a.transX));
    y = mix(static_cast<float>(b.transY), static_cast<float>(a.transY));
    notify_moved();
}

void kvn_keystone2pivot::save_animateable(TiXmlNode* parent) const {
    // Written even when there are no states, in which case the element is simply empty.
    auto animateable = std::make_unique<TiXmlElement>("Animateable");
    for (const t_keystone_pivot_animateable& state : states) {
        auto element = std::make_unique<TiXmlElement>("AnimateableState");
        TiXmlElement* written = element.get();
        xml_put_double(xml_put_double(written, {"transX", &state.transX}), {"transY", &state.transY});
        color_save_xml(state.color, *written);
        animateable->LinkEndChild(element.release());
    }
    parent->LinkEndChild(animateable.release());
}

void kvn_keystone2pivot::load_animateable(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    const TiXmlElement* animateable = element->FirstChildElement("Animateable");
    if (!animateable) return;
    for (const TiXmlElement* stored = animateable->FirstChildElement("AnimateableState"); stored;
         stored = stored->NextSiblingElement("AnimateableState")) {
        // Attributes missing from a stored state fall back to the pivot's position as just loaded,
        // and a missing colour to the current drawing colour, not to the pivot's own.
        t_keystone_pivot_animateable state{static_cast<double>(x), static_cast<double>(y), get_current_color()};
        keystone_pivot_read_finite(stored, "transX", state.transX);
        keystone_pivot_read_finite(stored, "transY", state.transY);
        if (const TiXmlElement* color_element = stored->FirstChildElement("color")) {
            keystone_pivot_read_color(*color_element, state.color);
        }
        states.push_back(state);
    }
}
