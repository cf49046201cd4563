#pragma once
// The frames a HAP clip will need soon: from the current frame on, in the
// direction of play, at most one frame apart per output frame.

#include <functional>
#include <vector>

class kvn_hap_prefetch_window {
public:
    static constexpr int max_entries = 60;

    // Advance per output frame: the speed times the output frame duration
    // over the media's own frame duration, clamped to -1..1; 0 when either
    // duration is not a positive number.
    static float step(float speed, double media_frame_ms, double output_frame_ms);

    // Positions from `frame` by `step` while they lie closer than
    // count x span to it, at most max_entries, each wrapped into the media
    // by `wrap`. A step of 0 gives max_entries copies of the frame.
    static std::vector<unsigned> frames(float frame, float step, int count, float span,
                                        const std::function<unsigned(float)>& wrap);
};
