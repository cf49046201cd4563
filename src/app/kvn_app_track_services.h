// kvn_app_track_services: the shell's answers to the tracks: state updates
// go to the OSC object when it runs. The master output, the Live Editor's
// clip list and the set are not part of the program yet, so their calls keep
// the defaults (nothing happens).
//
// GUI thread only.
#pragma once
#include "clips/kvn_track_services.h"

class kvn_app_track_services_impl : public kvn_track_services {
public:
    void request_state_update() override;
};

kvn_track_services& kvn_app_track_services();
