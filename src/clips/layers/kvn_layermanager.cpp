/*
 * Selects, moves and deletes layers through the track manager in answer to values, IO events and
 * mouse releases, and settles how many layer slots there are. The count is worked out once from
 * the settings and the GL limits and kept in a variable shared by the whole program; the
 * constructor makes one preview button for each slot. setValue turns its number into a slot index
 * and hands it as an event to set_value_from, which does the selecting. A button's release arrives
 * as a notification carrying its slot, and the registry's drop target then decides between
 * deletion and a move.
 */
#include "clips/layers/kvn_layermanager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layerpreviewbutton.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget_kind.h"

namespace {

// The layer count before it was read.
constexpr int layermgr_unread_count = -33;
// Varying floats a layer takes in the compositing program.
constexpr int layermgr_varying_floats_per_layer = 4;
// The set panel's kind; dropping onto it or onto a patch asks for a snapshot.
constexpr int layermgr_set_kind = 10;

int layermgr_cached_count = layermgr_unread_count;

// The driver's limit; 0 when the query fails.
GLint layermgr_query_limit(GLenum name) {
    // A failing query leaves the variable untouched, so the preset 0 is what tells the caller that
    // there is no answer.
    GLint value = 0;
    kvn_gl.GetIntegerv(name, &value);
    return value;
}

int layermgr_read_layer_count(kvn_config& config) {
    const int configured = config.get(kvn_settings::windows_misc_layer_count);
    const int wanted = std::max(configured, 0);
    int count = wanted;
    // A limit the driver does not answer (0) leaves the count alone.
    const GLint varying_floats = layermgr_query_limit(GL_MAX_VARYING_FLOATS);
    // With 8 layers wanted and a limit of 24 floats, 32 would be needed, so the count drops to 24
    // / 4 = 6. The texture units can then lower it further but never raise it.
    if (varying_floats > 0 && varying_floats < layermgr_varying_floats_per_layer * count)
        count = varying_floats / layermgr_varying_floats_per_layer;
    const GLint texture_units = layermgr_query_limit(GL_MAX_TEXTURE_IMAGE_UNITS);
    if (texture_units > 0 && texture_units < count) count = texture_units;
    // Compared with the wanted count and not the configured one, so a negative setting read as 0
    // is not reported as a hardware limit.
    if (count < wanted)
        KVN_INFO("P002: Hardware limits the configured amount of layers, reduced number of layers to " +
                 std::to_string(count));
    return count;
}

bool layermgr_fixture_mode(kvn_config& config) { return config.get(kvn_settings::io_translate_active_to_fixture_mode); }

kvn_wptr<kvn_widget> layermgr_drop_target(const kvn_widgetregistry* registry) {
    return registry ? registry->drop_target : kvn_wptr<kvn_widget>();
}

}  // namespace

kvn_layermanager::kvn_layermanager(kvn_track_services& track_services, kvn_trackmanager& track_manager)
    : services(track_services), tracks(track_manager) {
    // self() is asked for only when a counted reference to this object already exists; otherwise
    // the window name and the buttons get an empty pointer.
    const kvn_wptr<kvn_widget> me = strong_count() > 0 ? self() : kvn_wptr<kvn_widget>();
    set_window_name(translate("Layers"), me);
    const int count = layer_count(services.config());
    preview_buttons.reserve(static_cast<std::size_t>(count));
    for (int slot = 0; slot < count; ++slot) {
        kvn_wptr<kvn_layerpreviewbutton> button(new kvn_layerpreviewbutton());
        preview_buttons.push_back(button);
        button->set_target(me, slot);
    }
}

const kvn_address_trackmanager& kvn_layermanager::get_address_tracks() const { return tracks; }

kvn_layermanager::~kvn_layermanager() {
    // The buttons are destroyed from last to first while the vector still refers to them; clearing
    // it first would lose the way to them.
    for (auto button = preview_buttons.rbegin(); button != preview_buttons.rend(); ++button) button->destroy_target();
    preview_buttons.clear();
}

int kvn_layermanager::layer_count(kvn_config& config) {
    // A count of 0 is a valid result and is kept like any other, because only -33 means unread.
    if (layermgr_cached_count > layermgr_unread_count) return layermgr_cached_count;
    layermgr_cached_count = layermgr_read_layer_count(config);
    return layermgr_cached_count;
}

int kvn_layermanager::layer_count() {
    return layermgr_cached_count > layermgr_unread_count ? layermgr_cached_count : default_layer_count();
}

void kvn_layermanager::forget_layer_count() { layermgr_cached_count = layermgr_unread_count; }

float kvn_layermanager::get_value() const {
    const int selected = tracks.selected_layer_index();
    const int count = layer_count();
    // No slots: nothing to divide; the selection is the first slot.
    if (count == 0) return 0.0f;
    return static_cast<float>(selected) / static_cast<float>(count);
}

// Values from 1 on are 1-based numbers capped at the last slot, smaller ones are fractions of the
// slot count. With 8 slots, 1 gives index 0, 3 gives 2, 20 gives 7 and 0.25 gives 2; a negative
// value gives 0.
void kvn_layermanager::setValue(float value) {
    const float slots = static_cast<float>(preview_buttons.size());
    float index = 0.0f;
    if (value >= 1.0f)
        index = std::min(value, slots) - 1.0f;
    else if (value >= 0.0f)
        index = std::round(slots * value);
    // Both fields need the index, since set_value_from selects by the raw value and stores the
    // other one.
    kvn_io_event event;
    event.value = index;
    event.raw_value = index;
    set_value_from(event);
}

void kvn_layermanager::set_value_from(const kvn_io_event& event) {
    const int slot = static_cast<int>(std::trunc(event.raw_value));
    if (layermgr_fixture_mode(services.config()))
        tracks.select_layer_on_all_tracks(slot);
    else
        tracks.select_layer(slot);
    // The base version is named explicitly: this class's own setValue would read the index as a
    // new input and call back into this method.
    kvn_widget::setValue(event.value);
}

bool kvn_layermanager::drop_files(const std::set<wxString>& names) {
    return tracks.get_active_track()->drop_files(names);
}

void kvn_layermanager::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind == t_widget_mouse_event::kind_release) accept_drop(layermgr_drop_target(services.registry()), 0);
}

// False only for no widget or the manager itself. Any other widget answers true, though just a
// patch or the set leads to a snapshot.
bool kvn_layermanager::accept_drop(const kvn_wptr<kvn_widget>& widget, std::int32_t /*index*/) {
    if (!widget || widget.target() == static_cast<kvn_widget*>(this)) return false;
    const int kind = widget->get_type_id();
    if (kind == kvn_widget_kind::patch || kind == layermgr_set_kind) services.request_snapshot();
    return true;
}

// Only releases count, and a slot without a layer or whose layer has no clip is ignored, so empty
// slots can be neither moved nor deleted this way.
void kvn_layermanager::receive_notification(const t_widget_notification& notification) {
    if (notification.kind != static_cast<float>(t_widget_mouse_event::kind_release)) return;
    const int slot = static_cast<int>(notification.id);
    const kvn_wptr<kvn_layer> layer = tracks.get_layer(slot);
    if (!layer || !layer->get_clip()) return;
    // The selection comes before the look at the drop target, so a release over nothing still
    // selects the layer.
    if (slot >= 0) tracks.select_layer(slot);

    const kvn_wptr<kvn_widget> over = layermgr_drop_target(services.registry());
    if (!over) return;
    const int kind = over->get_type_id();
    if (kind == kvn_widget_kind::status_field) {
        tracks.remove_layer_at(slot);
    } else if (kind == kvn_widget_kind::layer_preview_button) {
        // A button's position in the vector is its slot number. A preview button that is not in
        // this vector has no slot here and ends the move.
        const auto found = std::find_if(preview_buttons.begin(), preview_buttons.end(),
                                        [&](const auto& button) { return button.target() == over.target(); });
        if (found == preview_buttons.end()) return;
        const int to = static_cast<int>(found - preview_buttons.begin());
        tracks.move_layer(slot, to);
        // The selection follows the moved layer to its new slot.
        tracks.select_layer(to);
    }
}
