/*
 * Keeps the choice of the active track in the widget's own value, a fraction of the track count.
 * Selections from setValue and set_value_from become a 1-based number, then a 0-based index in
 * select_track, and end in set_active_track, which stores the fraction; readers turn it back into
 * an index by multiplying and truncating.
 */
#include <cmath>
#include <limits>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/report/kvn_report.h"

float track_selector_value(int index, int count) {
    if (count <= 0) return 0.0f;
    // Index 1 of 4 gives 0.25, and 4 * 0.25 truncates back to 1. Where rounding leaves the product
    // just below index, truncation would name the track before, so v climbs one float step at a
    // time.
    float v = static_cast<float>(index) / static_cast<float>(count);
    while (static_cast<int>(static_cast<float>(count) * v) < index) v = std::nextafter(v, 2.0f);
    return v;
}

kvn_wptr<kvn_track> kvn_trackmanager::get_track(unsigned index) const {
    return index < tracks.size() ? tracks[index] : kvn_wptr<kvn_track>{};
}

int kvn_trackmanager::active_track_index() const {
    // With 4 tracks, 0.5 gives 2 and 1.0 gives 4, for which get_track returns an empty reference.
    return static_cast<int>(static_cast<float>(track_count()) * get_value());
}

kvn_wptr<kvn_track> kvn_trackmanager::get_active_track() const {
    const int index = active_track_index();
    return index < 0 ? kvn_wptr<kvn_track>{} : get_track(static_cast<unsigned>(index));
}

bool kvn_trackmanager::is_active_track(const kvn_track* track) const {
    return track && get_active_track().target() == track;
}

int kvn_trackmanager::index_of_track(const kvn_track* track) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].target() == track) return static_cast<int>(i);
    }
    return 0;
}

void kvn_trackmanager::select_track(int index) {
    if (index < 0 || index >= track_count()) {
        KVN_INFO("Selected track index out of bounds: " + wxString::Format("%d", index));
        return;
    }
    set_active_track(get_track(static_cast<unsigned>(index)));
}

void kvn_trackmanager::set_active_track(const kvn_wptr<kvn_track>& track) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i] == track && track) {
            // The base class's setValue is called by name because the override here would lead
            // back through select_track into this method without end.
            kvn_widget::setValue(track_selector_value(static_cast<int>(i), track_count()));
            return;
        }
    }
}

float kvn_trackmanager::get_value() const { return kvn_widget::get_value(); }

void kvn_trackmanager::setValue(float value) {
    const float c = static_cast<float>(track_count());
    float n = 1.0f;
    // From 1 on the value is a track number, below 1 a fraction: with 4 tracks, 2.0 means track 2,
    // while 0.5 gives round(2) + 1, track 3. A negative value keeps n at 1, the first track.
    if (value >= 1.0f)
        n = std::min(value, c);
    else if (value >= 0.0f)
        n = std::round(c * value) + 1.0f;
    kvn_io_event event;
    event.value = n;
    event.raw_value = n;
    set_value_from(event);
}

void kvn_trackmanager::set_value_from(const kvn_io_event& event) {
    select_track(static_cast<int>(event.raw_value - 1.0f));
}

// A selector that names no track, such as 1.0, is reported as -1 instead of the raw index.
std::int32_t kvn_trackmanager::get_active_track_index() const { return get_active_track() ? active_track_index() : -1; }

kvn_wptr<kvn_widget> kvn_trackmanager::get_track_widget(std::int32_t index) const {
    return index < 0 ? kvn_wptr<kvn_widget>{} : kvn_wptr<kvn_widget>(get_track(static_cast<unsigned>(index)));
}
