// kvn_layer_track: what a layer needs of the track that holds it. The
// track implements it; the active track, which layers fall back on when
// they were never given a track, comes from the layer's services.
//
// GUI thread only.
#pragma once
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_layer;

class kvn_layer_track : public virtual kvn_widget {
public:
    // Empties the layer's slot and queues the layer for destruction.
    virtual void release_layer(kvn_layer& layer) = 0;
    // Releases every layer of the track.
    virtual void release_all_layers() = 0;
    // The track's composition changed: it rebuilds its shader and asks for
    // a state update (nothing while the program shuts down).
    virtual void mark_changed() = 0;
    // Links the like sliders of the chained layers again.
    virtual void relink_transform_sets() = 0;
};
