// kvn_osc_clip_source: what a master machine reads of its clips for the
// time signal: the tracks, the layer slots of every track, and the state of
// the clip on a layer. The composition implements it over the track
// manager; the OSC object asks it once per frame while it broadcasts with
// /osc/broadcast/ synchronize_clips on.
//
// Threads: every call on the GUI thread.
#pragma once
#include <optional>

// The clip on one layer, as far as a slave needs it to follow: its play
// position (0..1) and speed, and its media's frame duration (ms) and frame
// count.
struct kvn_osc_clip_state {
    double position = 0.0;
    double speed = 0.0;
    float frame_duration_ms = 0.0f;
    unsigned frame_count = 0;
};

class kvn_osc_clip_source {
public:
    virtual ~kvn_osc_clip_source() = default;

    // The number of tracks (0 while there are none).
    virtual int clip_sync_track_count() = 0;
    // The layer slots of every track.
    virtual int clip_sync_layer_count() = 0;
    // The clip on layer `layer` of track `track` (both counted from 1);
    // nothing when the track or layer is missing, the layer holds no clip
    // or the clip has no media.
    virtual std::optional<kvn_osc_clip_state> clip_state(int track, int layer) = 0;
};
