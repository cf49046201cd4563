/*
 * Supplies the engine slots with functions that make, destroy and return the track manager and the
 * layer manager. Making one registers the widget, enters its addresses if there is a registry and
 * hands its panel to the layout host if one is attached. The layer manager is built on the track
 * manager, which fixes the order in which the two are made. The host must be attached before that,
 * since the panels are handed over at that moment only.
 */
#include "app/composition/kvn_track_wiring.h"

#include <stdexcept>

#include "app/composition/kvn_make_registered.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "widgets/addresses/kvn_widgetregistry.h"

kvn_track_wiring::kvn_track_wiring(kvn_track_services& services, const kvn_built_engine_objects& built)
    : services_(services), built_(built) {}

kvn_track_wiring::~kvn_track_wiring() = default;

kvn_trackmanager* kvn_track_wiring::track_manager() const { return track_manager_.target(); }

kvn_layermanager* kvn_track_wiring::layer_manager() const { return layer_manager_.target(); }

void kvn_track_wiring::create_track_manager() {
    track_manager_ = kvn_make_registered<kvn_trackmanager>(services_);
    if (kvn_widgetregistry* registry = built_.widget_registry()) track_manager()->enter_addresses(*registry);
    // The reference goes along as the panel's owner, so the panel also leaves the group when the
    // widget is deleted by someone other than this wiring.
    if (layout_host_)
        layout_host_->set_right_panel_member(kvn_right_panel::track_manager, track_manager(), track_manager_);
}

// The layer manager shows the track manager's active track: it is made
// after it.
void kvn_track_wiring::create_layer_manager() {
    kvn_trackmanager* tracks = track_manager();
    // The layer manager takes the track manager by reference, so there is no null to pass on; a
    // wrong order ends in an exception.
    if (!tracks) throw std::logic_error("The layer manager is made after the track manager");
    layer_manager_ = kvn_make_registered<kvn_layermanager>(services_, *tracks);
    if (kvn_widgetregistry* registry = built_.widget_registry()) layer_manager()->enter_addresses(*registry);
    if (layout_host_)
        layout_host_->set_right_panel_member(kvn_right_panel::layer_manager, layer_manager(), layer_manager_);
}

// A manager leaves the right-hand group before it goes.
void kvn_track_wiring::destroy_track_manager() {
    // A null record makes the host drop the old one from its group while the widget still exists.
    if (layout_host_) layout_host_->set_right_panel_member(kvn_right_panel::track_manager, nullptr);
    track_manager_.destroy_target();
}

void kvn_track_wiring::destroy_layer_manager() {
    if (layout_host_) layout_host_->set_right_panel_member(kvn_right_panel::layer_manager, nullptr);
    layer_manager_.destroy_target();
}

void kvn_track_wiring::install(kvn_engine_objects& objects) {
    // The functions capture this wiring, so the slots must be cleared before it goes. The cast
    // turns a missing manager into a null widget.
    objects.install(kvn_engine_object::track_manager,
                    {[this] { create_track_manager(); }, [this] { destroy_track_manager(); },
                     [this] { return static_cast<kvn_widget*>(track_manager()); }});
    objects.install(kvn_engine_object::layer_manager,
                    {[this] { create_layer_manager(); }, [this] { destroy_layer_manager(); },
                     [this] { return static_cast<kvn_widget*>(layer_manager()); }});
}

void kvn_track_wiring::uninstall(kvn_engine_objects& objects) {
    // This empties the slots and does not itself call the destroy functions above.
    objects.clear(kvn_engine_object::track_manager);
    objects.clear(kvn_engine_object::layer_manager);
}

void kvn_track_wiring::update_tracks_after_show_load() {
    // A show can be loaded while there is no track manager; the call then does nothing.
    if (kvn_trackmanager* tracks = track_manager()) tracks->update_tracks();
}
