// kvn_clip_sync_snapshot: what a clip's decoder thread reads, published by
// the GUI thread once per frame (and on seeks and media changes) through
// atomics, so the decoder never touches the clip's sliders, layer set or
// media pointer while the GUI thread changes them.
//
// Threads: the GUI thread writes, a decoder thread reads.
#pragma once
#include <atomic>

struct kvn_clip_sync_snapshot {
    std::atomic<bool> has_media{false};
    std::atomic<double> frame_count{0.0};
    std::atomic<double> frame_duration{0.0};
    std::atomic<double> anchor{0.0};
    std::atomic<double> key_in{0.0};
    std::atomic<double> key_out{1.0};
    std::atomic<double> speed{0.0};
    std::atomic<double> oneshot_speed{1.0};
    std::atomic<bool> stopped_oneshot{false};
    // The volume factor (AudioFade in its range 0..2).
    std::atomic<double> volume_factor{1.0};
    std::atomic<bool> cascading{true};
    std::atomic<bool> silent_if_no_layer{true};
    std::atomic<int> layer_count{0};
    // The lowest opacity of the clip's layers and their tracks (0 for a
    // layer on no track), times nothing else; 1 without layers.
    std::atomic<double> layer_level{1.0};
    std::atomic<double> master_opacity{1.0};
};
