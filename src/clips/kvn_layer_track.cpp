/*
 * Answers the active layer track through one replaceable function; while none is installed, the
 * answer is an empty pointer.
 */
#include "clips/kvn_layer_track.h"

#include <utility>

namespace {

// A function-local static is built on first use, so static initialisers elsewhere may already call
// this.
std::function<kvn_wptr<kvn_layer_track>()>& active_layer_track_source() {
    static std::function<kvn_wptr<kvn_layer_track>()> source;
    return source;
}

}  // namespace

kvn_wptr<kvn_layer_track> kvn_active_layer_track() {
    const auto& source = active_layer_track_source();
    return source ? source() : kvn_wptr<kvn_layer_track>{};
}

void kvn_set_active_layer_track_source(std::function<kvn_wptr<kvn_layer_track>()> source) {
    active_layer_track_source() = std::move(source);
}
