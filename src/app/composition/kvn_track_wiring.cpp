#include "app/composition/kvn_track_wiring.h"

#include <memory>
#include <stdexcept>

#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_track_services.h"
#include "app/kvn_engine_objects.h"
#include "clips/kvn_layer.h"
#include "clips/kvn_layermanager.h"
#include "clips/kvn_track.h"
#include "clips/kvn_trackmanager.h"
#include "widgets/kvn_address_show.h"

namespace {

// The widget registry owns top-layer widgets and deletes them when it goes
// at shut-down; the slots only refer to them.
kvn_wptr<kvn_trackmanager>& track_wiring_track_manager() {
    static kvn_wptr<kvn_trackmanager> ref;
    return ref;
}

kvn_wptr<kvn_layermanager>& track_wiring_layer_manager() {
    static kvn_wptr<kvn_layermanager> ref;
    return ref;
}

// A new widget held by the widget registry (which must exist).
template <class T, class... Parts>
kvn_wptr<T> track_wiring_make_registered(Parts&... parts) {
    auto made = std::make_unique<T>(kvn_app_track_services(), parts...);
    kvn_wptr<T> ref(made.get());
    made.release();  // the registry's strong reference keeps it from here on
    return ref;
}

void track_wiring_create_track_manager() {
    track_wiring_track_manager() = track_wiring_make_registered<kvn_trackmanager>();
    address_show().trackmanager = track_wiring_track_manager();
}

// The layer manager shows the track manager's active track: it is made
// after it.
void track_wiring_create_layer_manager() {
    kvn_trackmanager* tracks = engine_track_manager();
    if (!tracks) throw std::logic_error("The layer manager is made after the track manager");
    track_wiring_layer_manager() = track_wiring_make_registered<kvn_layermanager>(*tracks);
    address_show().layermanager = track_wiring_layer_manager();
}

}  // namespace

kvn_trackmanager* engine_track_manager() { return track_wiring_track_manager().target(); }

kvn_layermanager* engine_layer_manager() { return track_wiring_layer_manager().target(); }

kvn_app_clip_services_impl& kvn_app_clip_services() {
    static kvn_app_clip_services_impl services;
    return services;
}

void kvn_install_track_wiring(kvn_engine_objects& objects) {
    objects.install(kvn_engine_object::track_manager,
                    {track_wiring_create_track_manager, [] { track_wiring_track_manager().destroy_target(); },
                     [] { return static_cast<kvn_widget*>(engine_track_manager()); }});
    objects.install(kvn_engine_object::layer_manager,
                    {track_wiring_create_layer_manager, [] { track_wiring_layer_manager().destroy_target(); },
                     [] { return static_cast<kvn_widget*>(engine_layer_manager()); }});
}

void kvn_uninstall_track_wiring(kvn_engine_objects& objects) {
    objects.clear(kvn_engine_object::track_manager);
    objects.clear(kvn_engine_object::layer_manager);
}

void kvn_update_tracks_after_show_load() {
    if (kvn_trackmanager* tracks = engine_track_manager()) tracks->update_tracks();
}
