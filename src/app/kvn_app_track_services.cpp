/*
 * Passes state update requests to the OSC object, dropping them while there is none.
 */
#include "app/kvn_app_track_services.h"

#include "net/kvn_osc.h"

void kvn_app_track_services_impl::request_state_update() {
    if (kvn_osc* osc = kvn_osc_instance()) osc->request_state_update();
}

kvn_track_services& kvn_app_track_services() {
    static kvn_app_track_services_impl services;
    return services;
}
