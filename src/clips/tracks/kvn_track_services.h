// kvn_track_services: what the tracks and their managers ask of the program
// around them (the OSC object's state publication, the master output's
// composition, the set) and, as the layers' services, the render size, the
// active track, the Live Editor and the fader feedback. The composition hands the program's
// implementation to the track manager, which hands it to its tracks (and
// they to their layers), and to the layer manager.
//
// GUI thread only.
#pragma once
#include "clips/layers/kvn_layer_services.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_track_patch;

class kvn_track_services : public kvn_layer_services {
public:
    // The OSC object publishes the current values at its next state update.
    virtual void request_state_update() = 0;
    // The master output regenerates its composition shader before its next
    // composition (a track's wipe mode changed, a patch was played).
    virtual void request_composition_rebuild() = 0;
    // The set marks the patch as its current one.
    virtual void set_current_patch(const kvn_wptr<kvn_track_patch>& patch) = 0;
    // The set makes a snapshot patch of the tracks at its next update.
    virtual void request_snapshot() = 0;
};
