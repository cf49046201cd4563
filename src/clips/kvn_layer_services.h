// kvn_layer_services: what a layer asks of the program around it: the
// render size its placement and matrix refer to, and the active track,
// which Control+delete empties and which releases a layer that was never
// given a track. The track that makes a layer hands it its own services.
//
// GUI thread only.
#pragma once
#include "clips/kvn_render_size_source.h"
#include "widgets/kvn_wptr.h"

class kvn_layer_track;

class kvn_layer_services : public kvn_render_size_source {
public:
    // The active track, or empty while there is none.
    virtual kvn_wptr<kvn_layer_track> active_track() = 0;
};
