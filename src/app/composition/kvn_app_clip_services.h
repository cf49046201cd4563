// kvn_app_clip_services_impl: the clip services of the application as far
// as the tracks and the editor answer them: placing a clip on the active
// track, whether a layer belongs to the active track, a layer's audio level,
// and the Live Editor (whether it exists, removing and raising its clips).
// The rest keeps the defaults of kvn_clip_services.
//
// GUI thread only.
#pragma once
#include "clips/kvn_clip_services.h"

class kvn_app_clip_services_impl : public kvn_clip_services {
public:
    // A new layer in the first free slot of the active track, which then
    // starts its default fade-in; nothing when no slot is free.
    void place_on_active_track(const kvn_wptr<kvn_clip>& clip) override;
    bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& layer) override;
    // The lower of the layer's opacity and its track's value; 0 for a
    // layer on no track.
    double layer_level(const kvn_wptr<kvn_widget>& layer) override;
    bool editor_exists() override;
    void remove_live_clip(const kvn_wptr<kvn_clip>& clip) override;
    void raise_live_clip(const kvn_wptr<kvn_clip>& clip) override;
    // The master output's Opacity; 1 without a master output.
    double master_opacity() override;
};
