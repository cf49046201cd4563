/*
 * Keeps a track's layer slots, its selection and the start-up wiring of its controls. Placing a
 * clip empties the wanted slot, creates a layer there and selects it. Layers taken out pass
 * through the registry's queue or through released_layers, which update and the destructor drain.
 * Changes to the slots end in mark_changed, which tells the owning track manager, and a layer's
 * position_in_stack has to follow its slot index.
 */
#include "clips/tracks/kvn_track.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/system/kvn_no_index.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

// The wipe-mode names of the track manager.
kvn_combo::choice_list track_wipe_mode_choices(const kvn_trackmanager& manager) {
    return std::make_shared<wxArrayString>(manager.get_wipe_mode_names());
}

bool track_fixture_mode(kvn_config& config) { return config.get(kvn_settings::io_translate_active_to_fixture_mode); }

}  // namespace

kvn_track::kvn_track(kvn_track_services& track_services, kvn_trackmanager& manager)
    : Crossfade(kvn_skin_elements::choice),
      services(track_services),
      owner(manager),
      layer_modes(std::make_shared<wxArrayString>(manager.get_layer_mode_names())) {
    framebuffer = std::make_unique<FramebufferObject>();
    if (auto* registry = services.registry()) registry->add_updating_widget(self());

    const kvn_combo::choice_list wipe_modes = track_wipe_mode_choices(owner);
    Mode.set_choices(wipe_modes);
    Mode.set_x2(10.0f);
    Mode.set_visible_rows(static_cast<std::int32_t>(wipe_modes->GetCount()));
    Mode.opens_upward = true;

    add_child("Mode", &Mode);
    Mode.set_target(self(), mode_index);
    // The fader gets its starting value before the track becomes its target further down, so these
    // first writes do not come back to the track as notifications.
    Fader.setValue(1.0f);
    add_child("Fader", &Fader);
    add_child("Crossfade", &Crossfade);
    Crossfade.set_target(self(), crossfade_index);

    const float v = Fader.get_value();
    Fader.setValue(v);
    kvn_widget::setValue(v);
    Fader.set_target(self(), fader_index);
    if (is_crossfade_on()) owner.on_crossfade_value(this, 1.0f - get_value());
    set_default_value(get_value());

    // The number of slots is fixed here for the track's life. A negative configured count gives no
    // slots.
    layer_slots.resize(static_cast<std::size_t>(std::max(0, kvn_layermanager::layer_count(services.config()))));
}

kvn_track::~kvn_track() {
    try {
        // Moves the layers into released_layers, which the loop below then empties completely
        // instead of one per frame.
        clear_layers();
    } catch (const std::exception&) {
        // The layers are deleted below all the same.
    }
    while (!released_layers.empty()) delete_newest_released_layer();
    // A pool emptied first (shut-down) is not asked for anything.
    if (registered_texture_pool()) release_empty_picture();
}

// Needs a non-empty list, which both callers check. The entry is taken out before the layer is
// destroyed, so the list does not hold it during the destruction.
void kvn_track::delete_newest_released_layer() {
    kvn_wptr<kvn_layer> doomed = std::move(released_layers.back());
    released_layers.pop_back();
    doomed.destroy_target();
}

int kvn_track::layer_count() { return kvn_layermanager::layer_count(); }

// ---- slots ---------------------------------------------------------------------

kvn_wptr<kvn_layer> kvn_track::get_layer(unsigned index) const {
    return index < layer_slots.size() ? layer_slots[index] : kvn_wptr<kvn_layer>{};
}

kvn_wptr<kvn_layer> kvn_track::get_selected_layer() const {
    // The cast turns -33 into 4294967263, which lies beyond the slots, so no selection gives an
    // empty reference.
    return get_layer(static_cast<unsigned>(selected_layer_index));
}

int kvn_track::find_layer(const kvn_wptr<kvn_layer>& layer) const {
    // The current layer count can differ from the number of slots built, so the search stops at
    // the smaller of the two.
    const int n = std::min(layer_count(), slot_count());
    for (int i = 0; i < n; ++i) {
        if (layer_slots[static_cast<std::size_t>(i)] == layer) return i;
    }
    return kvn_no_index;
}

kvn_wptr<kvn_layer> kvn_track::place_clip(const kvn_wptr<kvn_clip>& clip, int index) {
    int slot = 0;
    if (index == kvn_no_index) {
        // An empty reference equals an empty slot, so this finds the lowest free one.
        slot = find_layer({});
        if (slot < 0) return {};
    } else {
        slot = index < 0 ? 0 : index;
        if (slot >= slot_count())
            throw std::out_of_range("Layer slot " + std::to_string(slot) + " beyond the " +
                                    std::to_string(slot_count()) + " slots of the track");
        const kvn_wptr<kvn_layer> old = layer_slots[static_cast<std::size_t>(slot)];
        if (old) remove_layer_at(find_layer(old));
    }
    create_layer(slot, clip);
    select_layer(slot);
    return layer_slots[static_cast<std::size_t>(slot)];
}

kvn_wptr<kvn_layer> kvn_track::create_layer(int slot, const kvn_wptr<kvn_clip>& clip) {
    auto* created = new kvn_layer(services, layer_modes);
    kvn_wptr<kvn_layer> layer;
    try {
        // Until the reference exists nothing else holds the new layer, so a failure here has to
        // delete it.
        layer = kvn_wptr<kvn_layer>(created);
    } catch (...) {
        delete created;
        throw;
    }
    layer_slots[static_cast<std::size_t>(slot)] = layer;
    created->set_track(kvn_wptr<kvn_layer_track>(this));
    created->set_clip(clip);
    created->position_in_stack = slot;
    mark_changed();
    return layer;
}

// Returns true for a slot that was already empty too; false only means the index was outside the
// slots.
bool kvn_track::remove_layer_at(int index) {
    if (index < 0 || index >= slot_count()) return false;
    kvn_wptr<kvn_layer>& slot = layer_slots[static_cast<std::size_t>(index)];
    if (slot) {
        // Without a registry the layer goes to released_layers instead, so update still deletes
        // it.
        if (auto* registry = services.registry())
            registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(slot));
        else
            released_layers.push_back(slot);
    }
    slot = {};
    mark_changed();
    return true;
}

bool kvn_track::remove_layer(const kvn_wptr<kvn_layer>& layer) { return remove_layer_at(find_layer(layer)); }

bool kvn_track::release_layer(const kvn_wptr<kvn_layer>& layer) {
    if (!layer) {
        select_layer(0);
        mark_changed();
        return false;
    }
    // Stored before the slot lookup, so a layer that is not in this track is deleted as well.
    released_layers.push_back(layer);
    const int i = find_layer(layer);
    if (i >= 0 && i < slot_count()) {
        layer_slots[static_cast<std::size_t>(i)] = {};
        // The slot is empty by now: in fixture mode it stays selected, otherwise the selection
        // becomes -33.
        select_layer(i);
        mark_changed();
        return true;
    }
    select_layer(0);
    mark_changed();
    return false;
}

void kvn_track::release_layer(kvn_layer& layer) { release_layer(kvn_wptr<kvn_layer>(&layer)); }

void kvn_track::clear_layers() {
    const int n = std::min(layer_count(), slot_count());
    for (int i = 0; i < n; ++i) {
        const kvn_wptr<kvn_layer> layer = layer_slots[static_cast<std::size_t>(i)];
        if (layer) release_layer(layer);
    }
    // Each release above also changed the selection, so it is reset after the loop, in fixture
    // mode too.
    selected_layer_index = kvn_no_index;
    mark_changed();
}

void kvn_track::move_layer(unsigned from, unsigned to) {
    if (from == to || from >= layer_slots.size() || to >= layer_slots.size()) return;
    const kvn_wptr<kvn_layer> moving = layer_slots[from];
    // The layers between the two slots each shift by one. With A B C D, moving 3 to 1 gives A D B
    // C, and moving 0 to 2 gives B C A D. The loops run away from the vacated slot so that no
    // entry is overwritten before it is copied.
    if (from > to) {
        for (unsigned i = from; i > to; --i) layer_slots[i] = layer_slots[i - 1];
    } else {
        for (unsigned i = from; i < to; ++i) layer_slots[i] = layer_slots[i + 1];
    }
    layer_slots[to] = moving;
    renumber_layers();
    mark_changed();
}

void kvn_track::renumber_layers() {
    for (std::size_t i = 0; i < layer_slots.size(); ++i) {
        if (kvn_layer* layer = layer_slots[i].target()) layer->position_in_stack = static_cast<std::int32_t>(i);
    }
}

void kvn_track::select_layer(int index) {
    const kvn_wptr<kvn_layer> layer = get_layer(static_cast<unsigned>(index));
    // Fixture mode allows an empty slot to be selected and clamps the index: with 8 slots, 12
    // becomes 7 and -1 becomes 0. Otherwise an empty slot or an index outside the slots clears the
    // selection.
    if (track_fixture_mode(services.config())) {
        const int last = slot_count() - 1;
        selected_layer_index = index < 0 ? 0 : std::min(index, last);
    } else {
        if (!layer) {
            selected_layer_index = kvn_no_index;
            return;
        }
        selected_layer_index = index;
    }
    if (layer) {
        layer->send_motorfader_feedback();
        layer->raise_clip();
    }
}

void kvn_track::mark_changed() { owner.mark_track_changed(this); }

void kvn_track::relink_transform_sets() {
    // Collects the occupied slots from the lowest up, so the layers are linked in stack order with
    // the gaps left out.
    std::vector<kvn_layer*> layers;
    for (const auto& slot : layer_slots) {
        if (kvn_layer* layer = slot.target()) layers.push_back(layer);
    }
    kvn_layer::link_transform_sets(layers);
}

void kvn_track::update() {
    if (!released_layers.empty()) delete_newest_released_layer();
    kvn_widget::update();
}
