// kvn_layer_preload: what a layer needs of the preload clip it belongs to
// or was played from. The preload clip (widget kind 15, itself a clip)
// implements it; it keeps one layer of its own as its layer settings.
//
// GUI thread only.
#pragma once
#include "widgets/kvn_widget.h"

class kvn_clip;
class kvn_layer;

class kvn_layer_preload : public virtual kvn_widget {
public:
    // The activation flag: clear while the preload rests (it then renders
    // at reduced size).
    virtual bool is_activated() const = 0;
    // The opacity of the preload's own layer settings.
    virtual double get_layer_opacity() const = 0;
    virtual void set_layer_opacity(double opacity) = 0;
    // Its own layer settings take those of layer (kvn_layer::copy_settings_from).
    virtual void take_layer_settings(const kvn_layer& layer) = 0;
    // The preload copies the clip's settings (kvn_clip::copy_from onto itself).
    virtual void take_clip_settings(kvn_clip& clip) = 0;
    // Plays the preload onto a track and layer (1-based numbers); answers
    // the receiving layer, empty when nothing was placed.
    virtual kvn_wptr<kvn_layer> play_onto(int track_number, int layer_number) = 0;
};
