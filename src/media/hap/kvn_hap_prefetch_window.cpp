/*
 * Turns playback speed into a per-output-frame step and lists the wrapped frame numbers that step
 * will reach.
 */
#include "media/hap/kvn_hap_prefetch_window.h"

#include <algorithm>
#include <cmath>

float kvn_hap_prefetch_window::step(float speed, double media_frame_ms, double output_frame_ms) {
    // The negated comparisons also reject NaN.
    if (!(media_frame_ms > 0.0) || !(output_frame_ms > 0.0) || !std::isfinite(media_frame_ms) ||
        !std::isfinite(output_frame_ms) || !std::isfinite(speed))
        return 0.0f;
    // Speed 1 with 40 ms media frames and 20 ms output frames gives 0.5, so each frame is listed
    // about twice.
    const double advance = static_cast<double>(speed) * output_frame_ms / media_frame_ms;
    return static_cast<float>(std::clamp(advance, -1.0, 1.0));
}

std::vector<unsigned> kvn_hap_prefetch_window::frames(float frame, float step, int count, float span,
                                                      const std::function<unsigned(float)>& wrap) {
    std::vector<unsigned> out;
    const double reach = static_cast<double>(count) * span;
    // Positions are counted from the start so that rounding never drifts.
    for (int i = 0; i < max_entries; ++i) {
        const double offset = static_cast<double>(step) * i;
        // Strictly less: count 10, span 0.5 and step 1 give offsets 0 to 4.
        if (!(std::fabs(offset) < reach)) break;
        out.push_back(wrap(static_cast<float>(frame + offset)));
    }
    return out;
}
