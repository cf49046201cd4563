// kvn_clip_services: what a clip asks of the program around it (remote
// control's sync queues, the Live Editor, the effect packs, the media
// cache, the media library, the loaded show's project paths, the settings store, the widget registry). The composition
// hands the program's implementation to whoever makes clips; each clip keeps it for its life, and a layer that shows a
// clip reaches the services through it.
//
// Every operation is called on the GUI thread (by clips and the layers
// showing them) and must be answered by every implementation.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <string>

#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_clip;
class kvn_config;
class kvn_layer;
class kvn_effect_library;
class kvn_effect_renderer;
class kvn_globalmediacache;
class kvn_widget;
class kvn_widgetregistry;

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
    // The last clip of the Live Editor's list (drawn on top); empty while
    // the list is empty or there is no editor.
    virtual kvn_wptr<kvn_clip> top_live_clip() = 0;
    // The editor's screen rectangle and its width; empty (width 0) while
    // there is no editor.
    virtual kvn_rect live_editor_screen_rect() = 0;
    virtual float live_editor_width() = 0;
    // The Live Editor's canvas: keeps a w x h box at (x, y) (canvas units)
    // inside the canvas; and centres the view at zoom 1 on a canvas point.
    // Nothing while there is no editor.
    virtual void clamp_to_live_canvas(float& x, float& y, float w, float h) = 0;
    virtual void center_live_view_on(float x, float y) = 0;
    // Tracks: places the clip on the active track as a new layer at the
    // layer index (-33: the first free slot) and answers the new layer,
    // empty when no slot was free (no fade-in is started); the active
    // track's selected layer (empty: none, or no active track); and
    // whether a layer belongs to the active track.
    virtual kvn_wptr<kvn_layer> place_on_active_track(const kvn_wptr<kvn_clip>& clip, std::int32_t layer_index) = 0;
    virtual kvn_wptr<kvn_layer> selected_layer() = 0;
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
    // The program's settings store; it outlives the clip.
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
};
