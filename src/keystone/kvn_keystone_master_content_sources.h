// kvn_keystone_master_content_sources: the mapping elements' content
// sources over the program's master output, track manager and render size.
// All three outlive it (the composition makes it after them and lets it go
// first).
//
// GUI thread only.
#pragma once
#include "keystone/kvn_keystone_content_sources.h"

class kvn_previewable;
class kvn_render;
class kvn_render_size_source;
class kvn_trackmanager;

class kvn_keystone_master_content_sources : public kvn_keystone_content_sources {
public:
    kvn_keystone_master_content_sources(kvn_render& render, kvn_trackmanager& tracks, kvn_render_size_source& size);

    GLuint master_output_texture() override;
    GLuint mapped_output_texture() override;
    float master_opacity() override;
    bool has_track(int track_number) override;
    bool has_layer(int track_number, int layer_number) override;
    GLuint preview_texture(int track_number, int layer_number) override;
    void render_preview(int track_number, int layer_number) override;
    float layer_opacity(int track_number, int layer_number) override;
    kvn_preview_size render_size() override;

private:
    // The track (layer 0) or its layer; null when it does not exist.
    kvn_previewable* source(int track_number, int layer_number) const;

    kvn_render& render_;
    kvn_trackmanager& tracks_;
    kvn_render_size_source& size_;
};
