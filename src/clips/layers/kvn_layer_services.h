// kvn_layer_services: what a layer asks of the program around it: the
// render size its placement and matrix refer to, the active track, which
// Control+delete empties and which releases a layer that was never given a
// track, the Live Editor that makes the clips a remote "load" puts into the
// layer, the receiver its sliders' values go back to, the settings store,
// the widget registry and the opener of remotely named media. The track that
// makes a layer hands it its own services.
//
// GUI thread only.
#pragma once
#include "clips/kvn_render_size_source.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_cached_media;
class kvn_clip;
class kvn_config;
class kvn_feedback_sink;
class kvn_layer_track;
class kvn_media_opener;
class kvn_widgetregistry;

class kvn_layer_services : public kvn_render_size_source {
public:
    // The active track, or empty while there is none.
    virtual kvn_wptr<kvn_layer_track> active_track() = 0;
    // The Live Editor makes a clip for media at its default place; empty
    // without an editor.
    virtual kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) = 0;
    // The Live Editor makes a copy of source; empty without an editor.
    virtual kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& source) = 0;
    // The receiver that moves motorized faders; null while there is none.
    virtual kvn_feedback_sink* feedback_sink() = 0;
    // The program's settings store; it outlives the layer.
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
    // The opener of media that remote control names, or null while there is
    // none.
    virtual kvn_media_opener* media_opener() = 0;
};
