// kvn_keystone_content_sources: what a mapping element shows, asked of the
// sources outside the keystone editor: the master output, and the tracks
// and their layers by number (tracks from 1; layer 0 is the whole track,
// layers from 1). The composition hands the editor an implementation
// (kvn_keystone_master_content_sources over the master output and the
// track manager); the editor hands it to its elements.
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
    // The master output after the mapping: asked before the frame is
    // drawn, it holds the mapped output of the last frame (the grabbers
    // read it back).
    virtual GLuint mapped_output_texture() = 0;
    // The master output's opacity.
    virtual float master_opacity() = 0;
    virtual bool has_track(int track_number) = 0;
    // Layer layer_number (from 1) of track track_number exists.
    virtual bool has_layer(int track_number, int layer_number) = 0;
    // The preview texture of the track (layer 0) or of its layer; asked
    // only for one that exists.
    virtual GLuint preview_texture(int track_number, int layer_number) = 0;
    // The track (layer 0) or its layer renders its preview at the render
    // size; asked only for one that exists.
    virtual void render_preview(int track_number, int layer_number) = 0;
    // The layer's opacity (layer from 1); 0 when it does not exist.
    virtual float layer_opacity(int track_number, int layer_number) = 0;
    // The render size, at which the sources render their previews.
    virtual kvn_preview_size render_size() = 0;
};
