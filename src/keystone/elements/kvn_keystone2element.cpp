/*
 * Sets up a mapping element and keeps its state consistent while the user, undo or remote control
 * changes it. The name label, the UV handle and the two content receivers all report to
 * receive_notification under their own ids, which updates fields, switches the edit mode or asks
 * the editor for a deletion. Changes that affect the warped surface only set mesh_dirty; nothing
 * is evaluated here. Edit modes pass through set_edit_mode, also on undo, so the UV handle's lock
 * stays in step. Raw mouse and key events go on to the editor, which must outlive the element.
 */
#include "keystone/elements/kvn_keystone2element.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "control/kvn_osc_reply.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/editor/kvn_keystone2_mouse_acceptance.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_pivot_apply_scope.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/elements/t_kvn_keystone2element_undoable.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "keystone/views/kvn_keystone2_choice_lists.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/undo/kvn_store_widget_undo_state.h"

namespace {

// The receivers of the content track and layer wait this long (ms).
constexpr std::int32_t keystone_element_receiver_delay = 10;

// A notified number as an integer field: truncated toward zero, limited to
// the int range; NaN and infinities are no number and change nothing.
bool keystone_element_notified_integer(float value, std::int32_t& field) {
    // The field keeps its old value here, and both callers ignore the result, so a NaN sent to the
    // track receiver leaves the current track selected.
    if (!std::isfinite(value)) return false;
    // The limits are compared in double because it holds both int32 bounds exactly, while a float
    // would round 2147483647 up to 2147483648. So 2.9 gives 2, -1.5 gives -1 and 1e12 gives
    // 2147483647.
    const double truncated = std::trunc(static_cast<double>(value));
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    field = static_cast<std::int32_t>(truncated < lowest ? lowest : (truncated > highest ? highest : truncated));
    return true;
}

}  // namespace

kvn_keystone2element::kvn_keystone2element(kvn_keystone_editor_link& owner_editor, const rect4& output,
                                           const rect4& texture, std::int32_t pivots_per_side, std::int32_t precision,
                                           std::int32_t element_type)
    : type(element_type), editor(owner_editor) {
    name_pivot = std::make_unique<kvn_pivot>(true);
    uv_pivot = std::make_unique<kvn_uvpivot>();
    uv_pivot->set_owner(this);

    // type is already set by the initializer list. A virtual call in a constructor runs this
    // class's version, so a derived element also starts with one of the base labels.
    keystone_element_name = translate(get_type_label());
    name_pivot->sizing_cursor = true;
    name_pivot->set_target(self(), id_name_pivot);
    if (type != type_plain) bshow_in_uv = false;
    uv_pivot->set_target(self(), id_uv_pivot);
    store_widget_undo_state(*uv_pivot, kvn_undo_mode::record_even_when_suspended);

    helper_texture = "Video";
    const kvn_keystone2_choice_lists& lists =
        kvn_keystone2_choice_lists::load_skin_images(editor.track_count(), editor.layer_count());
    // front() needs a non-empty list; without resolutions the size keeps its default.
    if (!lists.helper_resolutions.empty()) helper_texture_size = lists.helper_resolutions.front();

    // The unique_ptr keeps ownership of the receiver; add_child gets only a raw pointer, under the
    // name that remote control addresses.
    track_receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(keystone_element_receiver_delay);
    add_child("video_track_number", track_receiver.get());
    track_receiver->set_target(self(), id_track_receiver);
    layer_receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(keystone_element_receiver_delay);
    add_child("video_layer_number", layer_receiver.get());
    layer_receiver->set_target(self(), id_layer_receiver);

    set_name("Mapping Element");

    output_rect = output;
    texture_rect = texture;
    // A grade below 2 would divide by zero in the mesh.
    iprecision = std::clamp(precision, min_precision, max_precision);
    inumpivots = pivots_per_side;
    // The fresh grid is laid out from the two rectangles and inumpivots, so these must be stored
    // first.
    rebuild_pivot_grid(true);
    mesh_dirty = true;
}

kvn_keystone2element::~kvn_keystone2element() {
    release_pivots();
    // Names still 0 are skipped, so an element that never made these objects can be destroyed
    // without a GL context.
    if (mesh_vao != 0) glDeleteVertexArrays(1, &mesh_vao);
    if (mesh_vertex_buffer != 0) glDeleteBuffers(1, &mesh_vertex_buffer);
    if (mesh_index_buffer != 0) glDeleteBuffers(1, &mesh_index_buffer);
}

bool kvn_keystone2element::has_helper_image() const { return !helper_texture.empty() && helper_texture != "Video"; }

bool kvn_keystone2element::accepts_mouse_event(const t_widget_mouse_event& event) const {
    return keystone_accepts_mouse_kind(construction_mode, event.kind, editor.allows_element_drag());
}

void kvn_keystone2element::set_edit_mode(std::int32_t mode) {
    construction_mode = mode;
    // Assigning construction_mode directly would leave the UV handle draggable in lock mode, or
    // stuck after leaving it.
    uv_pivot->drag_locked = mode == kvn_keystone_edit_mode::lock;
}

void kvn_keystone2element::cycle_edit_mode() {
    // The remainder wraps the last mode round to 0.
    set_edit_mode((construction_mode + 1) % kvn_keystone_edit_mode::count);
    kvn_selectablepivot<kvn_keystone2element>::set_selected(this, construction_mode != kvn_keystone_edit_mode::lock);
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : pivots) {
        // target() is null for a pivot that no longer exists, which is skipped.
        if (kvn_keystone2pivot* grid_pivot = pivot.target())
            kvn_selectablepivot<kvn_keystone2pivot>::deselect(grid_pivot);
    }
}

void kvn_keystone2element::store_undo_state(bool force) {
    const kvn_undo_mode mode = force ? kvn_undo_mode::record_even_when_suspended : kvn_undo_mode::record;
    // The element and each grid pivot record separate states, so both calls need the same mode to
    // keep their histories in step.
    store_widget_undo_state(*this, mode);
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : pivots) store_widget_undo_state(*pivot.get(), mode);
}

std::shared_ptr<void> kvn_keystone2element::get_undo_state() {
    auto state = std::make_shared<t_kvn_keystone2element_undoable>();
    // Copies just the base part. Fields declared in the element class itself, such as
    // video_track_number or helper_texture, are not in the snapshot; x and y belong to the pivot
    // and are added by hand.
    static_cast<t_kvn_keystone2element_base&>(*state) = static_cast<const t_kvn_keystone2element_base&>(*this);
    state->element_x = x;
    state->element_y = y;
    return state;
}

void kvn_keystone2element::set_undo_state(std::shared_ptr<void> state) {
    if (!state) throw std::runtime_error("Null pointer");
    // The cast is unchecked, so the state must come from get_undo_state, which stores exactly this
    // type.
    const auto& stored = *static_cast<const t_kvn_keystone2element_undoable*>(state.get());
    {
        // The guard covers the whole restore and ends with the block, so notify_moved below runs
        // after it is gone and sees the complete state.
        const kvn_pivot_apply_scope applying;
        set_position_d({stored.element_x, stored.element_y});
        static_cast<t_kvn_keystone2element_base&>(*this) = static_cast<const t_kvn_keystone2element_base&>(stored);
        // The UV handle's lock follows the restored mode.
        set_edit_mode(construction_mode);
        mesh_dirty = true;
    }
    kvn_pivot::notify_moved();
}

kvn_wptr<kvn_keystone2element> kvn_keystone2element::duplicate() {
    try {
        TiXmlElement dummy("dummy");
        store_xml(&dummy);
        // store_xml appends the element under dummy, so the first child is the element itself.
        // dummy lives on the stack and must last until load_xml returns.
        kvn_wptr<kvn_keystone2element> copy = editor.create_default_element();
        copy->load_xml(dummy.FirstChildElement(), load_mode);
        return copy;
    } catch (const std::exception&) {
        throw std::runtime_error("M010: Cannot duplicate keystone2 element");
    }
}

void kvn_keystone2element::rename(const wxString& text) {
    if (text == keystone_element_name) return;
    // The preloads are matched by the old name, so they are told before it is overwritten.
    editor.preloads().rename_mapping_element(keystone_element_name, text);
    keystone_element_name = text;
}

wxString kvn_keystone2element::get_type_label() const {
    if (type == type_plain) return "Element";
    if (type == type_softedge) return "Softedge";
    return "Unknown";
}

void kvn_keystone2element::get_grabbed_pixels(std::vector<std::uint8_t>& /*pixels*/) const {}

t_eventreceiver_event_result kvn_keystone2element::handle_event(wxMouseEvent event) {
    // The event counts as consumed whatever the editor does with it.
    forward_mouse_to_editor(event);
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_keystone2element::handle_event(kvn_wxkeyevent event) {
    forward_key_to_editor(event);
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_keystone2element::forward_mouse_to_editor(const wxMouseEvent& event) { editor.handle_mouseevent(event); }

void kvn_keystone2element::forward_key_to_editor(const kvn_wxkeyevent& event) { editor.handle_keyevent(event); }

void kvn_keystone2element::receive_notification(const t_widget_notification& notification) {
    const auto id = static_cast<std::int32_t>(notification.id);
    const auto kind = static_cast<std::int32_t>(notification.kind);
    const bool value_set = kind == static_cast<std::int32_t>(kvn_pivot::kind_value_set);
    // The pivot base takes the new coordinate. The offset is applied as a translation when the
    // mesh is drawn, so no rebuild is requested.
    if ((id == id_element_x || id == id_element_y) && value_set) {
        kvn_pivot::receive_notification(notification);
        return;
    }
    if (id == id_name_pivot && kind == kvn_mouse_kind::double_click) {
        // Only a flag is set; the popup is opened later, when the panels are drawn.
        rename_requested = true;
        return;
    }
    if (id == id_layer_receiver && value_set) {
        keystone_element_notified_integer(notification.value, video_layer_number);
        return;
    }
    if (id == id_track_receiver && value_set) {
        keystone_element_notified_integer(notification.value, video_track_number);
        return;
    }
    if (id == id_delete && kind == kvn_mouse_kind::release) {
        // Derived elements can refuse through can_be_deleted. Nothing touches the element after
        // the request.
        if (can_be_deleted()) editor.request_delete(*this);
        return;
    }
    if (id == id_uv_pivot && kind == kvn_mouse_kind::drag) {
        // The UV handle's position offsets every texture coordinate, so dragging it invalidates
        // the whole mesh.
        mesh_dirty = true;
        return;
    }
    if (id == id_uv_pivot && kind == kvn_mouse_kind::double_click) {
        // Pivot mode goes to lock and every other mode goes to pivot, so a double click in element
        // mode also ends in pivot mode.
        set_edit_mode(construction_mode == kvn_keystone_edit_mode::pivot ? kvn_keystone_edit_mode::lock
                                                                         : kvn_keystone_edit_mode::pivot);
        return;
    }
    // The id is not checked: a move reported by any sender that was not handled above marks the
    // mesh for a rebuild.
    if (kind == static_cast<std::int32_t>(kvn_pivot::kind_moving) ||
        kind == static_cast<std::int32_t>(kvn_pivot::kind_moved))
        mesh_dirty = true;
}

void kvn_keystone2element::osc_append_reply(kvn_osc_reply& reply) {
    // Receivers read the reply by position: two strings, six integers, two floats. The pivot count
    // is sent twice because the grid is square, so a 4 x 4 grid sends 4 and 4.
    reply.append_string(std::string(keystone_element_name.utf8_str()));
    reply.append_string(std::string(get_type_label().utf8_str()));
    reply.append_int32(video_track_number);
    reply.append_int32(video_layer_number);
    reply.append_int32(iprecision);
    reply.append_int32(inumpivots);
    reply.append_int32(inumpivots);
    reply.append_int32(iscale);
    reply.append_float(fopacity);
    reply.append_float(frotation);
}
