// kvn_clip_services: what a clip asks of the program around it (remote
// control's sync queues, the Live Editor, the effect packs, the media
// library). The shell installs its implementation; until then, and in
// tests that install none, the defaults below answer: no synchronised
// position, no editor, no tracks, nothing to detach, and a media library
// that reports
// "IO009:No CITP Media Server open, check CITP/Art-Net configuration".
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <string>

#include "widgets/kvn_wptr.h"

class kvn_clip;
class kvn_widget;

class kvn_clip_services {
public:
    virtual ~kvn_clip_services() = default;

    // The position queued by the master of a synchronised group for this
    // sync key, or -33.
    virtual double has_clip_sync(const std::string& sync_key);
    // Forgets the queue of a dying clip.
    virtual void remove_clip_sync(const std::string& sync_key);
    // The Live Editor: whether it exists, removing a clip from it and
    // raising a clip above the others.
    virtual bool editor_exists();
    virtual void remove_live_clip(const kvn_wptr<kvn_clip>& clip);
    virtual void raise_live_clip(const kvn_wptr<kvn_clip>& clip);
    // Tracks: places the clip on the active track as a new layer in the
    // first free slot, which starts its default fade-in; and whether a
    // layer belongs to the active track.
    virtual void place_on_active_track(const kvn_wptr<kvn_clip>& clip);
    virtual bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& layer);
    // Effect packs: forget the clip as an owner of parameters (media
    // change) and drop its parameters (destruction).
    virtual void detach_effect_owner(const kvn_wptr<kvn_clip>& clip);
    virtual void drop_owner_parameters(const kvn_wptr<kvn_clip>& clip);
    // Audio: a layer's level (the lower of its opacity and its track's
    // value, 0 when it is on no track) and the master output's opacity.
    virtual double layer_level(const kvn_wptr<kvn_widget>& layer);
    virtual double master_opacity();
    // The media-library file name of folder and file; empty when unknown.
    virtual wxString library_media_name(int folder, int file);
};

// The installed services (null: the defaults). The object must outlive its
// installation.
void kvn_set_clip_services(kvn_clip_services* services);
kvn_clip_services& kvn_get_clip_services();
