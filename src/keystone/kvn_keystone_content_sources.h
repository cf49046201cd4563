// kvn_keystone_content_sources: what a mapping element shows, asked of the
// sources that exist outside the keystone editor: the master output, the
// tracks and their layers, and the render size at which they render their
// previews. The composition hands the editor an implementation
// (kvn_keystone_master_content_sources over the master output and the track
// manager); the editor hands it to its elements.
//
// Textures answered here are asked for every frame and drawn within it: a
// track's preview is a texture of the pool that goes back at the media
// cache's next update, so nobody keeps one.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include "clips/kvn_previewable.h"

class kvn_keystone_content_sources {
public:
    virtual ~kvn_keystone_content_sources() = default;

    // The master output's output texture of this frame (no delay).
    virtual GLuint master_output_texture() = 0;
    // The master output's opacity.
    virtual float master_opacity() = 0;
    // Track track_number (from 1) as a whole; null when there is none.
    virtual kvn_previewable* track(int track_number) = 0;
    // Layer layer_number (from 1) of track track_number; null when either
    // does not exist.
    virtual kvn_previewable* layer(int track_number, int layer_number) = 0;
    // That layer's opacity; 0 when it does not exist.
    virtual float layer_opacity(int track_number, int layer_number) = 0;
    // The render size; the sources render their previews at it.
    virtual kvn_preview_size render_size() = 0;
};
