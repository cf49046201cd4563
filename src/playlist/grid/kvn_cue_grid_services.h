// kvn_cue_grid_services: what a cue grid needs of the program around it
// when it plays, prepares and stops cues. The composition implements it as
// part of the playlist's services.
//
// Threads: every call comes from the GUI thread.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/refs/kvn_wptr.h"

class kvn_layer;

// One texture to take from the texture pool before it is needed.
struct kvn_texture_request {
    int width = 0;
    int height = 0;
    int internal_format = 0;  // a GL internal format (GL_BGRA, GL_RGBA8)
    int kind = 0;             // the pool's storage kind (2: uncompressed)
    bool operator==(const kvn_texture_request&) const = default;
};

class kvn_cue_grid_services {
public:
    virtual ~kvn_cue_grid_services() = default;

    // The OSC object publishes the current values at its next state update.
    // Called after every Go.
    virtual void request_state_update() = 0;
    // The frame size (width, height) of the media of the preload at the
    // 0-based place of the current bank; none without such a preload or
    // without media. Only looks: never enlarges the bank.
    virtual std::optional<std::pair<int, int>> preload_media_size(std::int32_t place) = 0;
    // Takes the requested textures, and one of the render size per track,
    // from the texture pool in advance.
    virtual void prealloc_track_textures(const std::vector<kvn_texture_request>& requests) = 0;
    // The track manager removes the layer from its track; false when no
    // track holds it.
    virtual bool remove_layer(const kvn_wptr<kvn_layer>& layer) = 0;
};
