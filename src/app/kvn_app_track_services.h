// kvn_app_track_services: the shell's answers to the tracks: state updates
// go to the OSC object when it runs and live clips are made by the editor's
// Live Editor, and composition rebuilds go to the master output. The set
// is not part of the program yet, so its calls keep the defaults.
//
// GUI thread only.
#pragma once
#include "clips/kvn_track_services.h"

class kvn_app_track_services_impl : public kvn_track_services {
public:
    void request_state_update() override;
    // A clip for media at the Live Editor's default place; empty while
    // there is no editor.
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override;
    // The master output's next composition makes its program anew (nothing
    // without one).
    void request_composition_rebuild() override;
};

kvn_track_services& kvn_app_track_services();
