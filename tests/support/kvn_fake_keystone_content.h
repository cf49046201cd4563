// Fakes of a mapping element's content: the sources (master output, tracks
// with their layers) and a preload, each with fixed textures and opacities
// and a record of the preview renders asked of them.
#pragma once
#include <GL/glew.h>

#include <map>
#include <utility>
#include <vector>

#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/kvn_keystone_preload_content.h"

// Stands in for the content a mapping element draws, handing out texture ids and opacities the
// test has set, without rendering anything. Tracks and layers are numbered from 1 while the
// vectors start at 0, so each lookup subtracts one. Render requests are only noted, in order, and
// do not change the textures handed out afterwards. The preload fake below works the same way for
// a single item, keeping the size of each request.
class kvn_fake_keystone_content_sources : public kvn_keystone_content_sources {
public:
    struct layer_record {
        GLuint texture = 0;
        float opacity = 1.0f;
    };
    struct track_record {
        GLuint texture = 0;
        std::vector<layer_record> layers;  // layer m at m - 1
    };

    GLuint master_output_texture() override { return master_texture; }
    GLuint mapped_output_texture() override { return mapped_texture; }
    float master_opacity() override { return master_opacity_value; }
    bool has_track(int track_number) override { return track_number >= 1 && track_number <= int(tracks.size()); }
    bool has_layer(int track_number, int layer_number) override {
        // The track check comes first because the indexing here is unchecked.
        return has_track(track_number) && layer_number >= 1 &&
               layer_number <= int(tracks[std::size_t(track_number - 1)].layers.size());
    }
    GLuint preview_texture(int track_number, int layer_number) override {
        // Layer 0 means the track's own texture. A track or layer that is not there throws
        // std::out_of_range through at(), so a test fails loudly instead of drawing texture 0.
        const track_record& track = tracks.at(std::size_t(track_number - 1));
        return layer_number == 0 ? track.texture : track.layers.at(std::size_t(layer_number - 1)).texture;
    }
    void render_preview(int track_number, int layer_number) override {
        renders.emplace_back(track_number, layer_number);
    }
    float layer_opacity(int track_number, int layer_number) override {
        // Layer 0 ends here too, since has_layer accepts numbers from 1 up: the track itself has
        // no opacity of its own.
        if (!has_layer(track_number, layer_number)) return 0.0f;
        return tracks[std::size_t(track_number - 1)].layers[std::size_t(layer_number - 1)].opacity;
    }
    kvn_preview_size render_size() override { return size; }

    GLuint master_texture = 0;
    GLuint mapped_texture = 0;
    float master_opacity_value = 1.0f;
    std::vector<track_record> tracks;
    kvn_preview_size size{320, 180};
    std::vector<std::pair<int, int>> renders;  // (track, layer) of every render asked
};

class kvn_fake_keystone_preload : public kvn_keystone_preload_content {
public:
    GLuint content_preview_texture() override { return texture; }
    float content_opacity() override { return opacity; }
    void render_content_preview(kvn_preview_size size) override { render_sizes.push_back(size); }

    GLuint texture = 0;
    float opacity = 1.0f;
    std::vector<kvn_preview_size> render_sizes;
};
