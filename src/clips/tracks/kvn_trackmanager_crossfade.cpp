/*
 * Tracks join a crossfade in order, oldest in front. While exactly two are joined, a value
 * reported for one sets the other's fader to 1 minus it, so 0.3 gives 0.7.
 */
#include <algorithm>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"

void kvn_trackmanager::set_crossfade_member(kvn_track* track, bool add) {
    if (!track) return;
    if (const auto found = std::find(crossfade_pair.begin(), crossfade_pair.end(), track);
        found != crossfade_pair.end()) {
        track->set_crossfade_toggle(false);
        crossfade_pair.erase(found);
    }
    if (add) {
        crossfade_pair.push_back(track);
        track->set_crossfade_toggle(true);
    }
    // With A and B joined, adding C drops A.
    while (crossfade_pair.size() > 2) {
        crossfade_pair.front()->set_crossfade_toggle(false);
        crossfade_pair.pop_front();
    }
}

void kvn_trackmanager::on_crossfade_value(kvn_track* track, float value) {
    if (crossfade_pair.size() != 2) return;
    kvn_track* partner = track == crossfade_pair.front() ? crossfade_pair.back() : crossfade_pair.front();
    partner->set_fader_value(1.0f - value);
}
