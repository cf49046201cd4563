// kvn_clip_services: what a clip asks of the program around it (remote
// control's sync queues, the Live Editor, the effect packs, the media
// cache, the media library, the loaded show's project paths). The composition hands the program's implementation to
// whoever makes clips; each clip keeps it for its life, and a layer that shows a clip reaches the services through it.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <string>

#include "widgets/kvn_wptr.h"

class kvn_clip;
class kvn_effect_library;
class kvn_effect_renderer;
class kvn_globalmediacache;
class kvn_widget;

class kvn_clip_services {
public:
    virtual ~kvn_clip_services() = default;

    // The position queued by the master of a synchronised group for this
    // sync key, or -33.
    virtual double has_clip_sync(const std::string& sync_key) = 0;
    // Forgets the queue of a dying clip.
    virtual void remove_clip_sync(const std::string& sync_key) = 0;
    // The Live Editor: whether it exists, removing a clip from it and
    // raising a clip above the others.
    virtual bool editor_exists() = 0;
    virtual void remove_live_clip(const kvn_wptr<kvn_clip>& clip) = 0;
    virtual void raise_live_clip(const kvn_wptr<kvn_clip>& clip) = 0;
    // Tracks: places the clip on the active track as a new layer in the
    // first free slot, which starts its default fade-in; and whether a
    // layer belongs to the active track.
    virtual void place_on_active_track(const kvn_wptr<kvn_clip>& clip) = 0;
    virtual bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& layer) = 0;
    // Effect packs: the renderer of the clip's effects (null while there is
    // none), what stored clips ask of the effect manager about their
    // chains, and forgetting the clip as an owner of parameters (media
    // change) and dropping its parameters (destruction).
    virtual kvn_effect_renderer* effect_renderer() = 0;
    virtual kvn_effect_library& effect_library() = 0;
    virtual void detach_effect_owner(const kvn_wptr<kvn_clip>& clip) = 0;
    virtual void drop_owner_parameters(const kvn_wptr<kvn_clip>& clip) = 0;
    // Audio: a layer's level (the lower of its opacity and its track's
    // value, 0 when it is on no track) and the master output's opacity.
    virtual double layer_level(const kvn_wptr<kvn_widget>& layer) = 0;
    virtual double master_opacity() = 0;
    // The number of output channels of the audio output, which a clip's
    // audio routing takes when it is made.
    virtual int audio_output_count() = 0;
    // The media cache (its "Open Media" dialog, reloading a media) while it
    // exists, else null.
    virtual kvn_globalmediacache* media_cache() = 0;
    // The media-library file name of folder and file; empty when unknown.
    virtual wxString library_media_name(int folder, int file) = 0;
    // The paths of the show's project, which clips store their media names
    // by: a path below the project base made relative to it, and a stored
    // relative path joined to the base when that file exists. Any other
    // path, and every path while no show owner answers, stays as it is.
    virtual wxString project_relative_path(const wxString& path) = 0;
    virtual wxString project_resolved_path(const wxString& path) = 0;
};
