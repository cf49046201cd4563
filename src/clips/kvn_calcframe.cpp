/*
 * Moves a clip's position for one frame: the time since the clip's start time, scaled by the
 * speed, is added to the clip's anchor, folded into the key range, and then kept or replaced by
 * the play mode. The Speed slider is input and output here, since a mode change, the end of a
 * one-shot and a bounce all write it. So the mode change is followed before the speed is read, and
 * the speed is applied to the clip last.
 */
#include "clips/kvn_calcframe.h"

#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_play_modes.h"
#include "media/cache/kvn_cached_media.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/kvn_random15.h"

namespace {

std::atomic<int> live_calcframe_records{0};

constexpr float standstill_speed_value = 0.5f;

// The Speed value as a speed, cut to four decimals downwards.
double calcframe_cut_speed(float speed_value) {
    // Maps the slider's 0 .. 1 to -5 .. 5: 0.6 gives 1, 0.5 gives 0 and 0.4 gives -1.
    return std::floor(10000.0 * (10.0 * static_cast<double>(speed_value) - 5.0)) / 10000.0;
}

// A draw of the 15-bit generator as a fraction 0..1.
double calcframe_random_fraction() {
    return static_cast<double>(fade_random().next()) / static_cast<double>(kvn_random15::max_value);
}

}  // namespace

kvn_calcframe::kvn_calcframe() {
    // fetch_add returns the count before the addition, so 0 means no other record was alive. The
    // table is built again when a new record follows after all have gone.
    if (live_calcframe_records.fetch_add(1) == 0) kvn_clip_play_modes::rebuild();
}

kvn_calcframe::~kvn_calcframe() { live_calcframe_records.fetch_sub(1); }

void kvn_calcframe::follow_mode_change(kvn_clip& owner, int mode_index) {
    kvn_slider& speed = owner.speed_slider();
    // Coming from stop_at_start the slider is left alone; its present value becomes the saved
    // speed.
    if (last_mode == kvn_clip_play_modes::stop_at_start) {
        last_mode = mode_index;
        saved_speed_value = speed.get_value();
        return;
    }
    if (mode_index == last_mode) return;
    if (mode_index == kvn_clip_play_modes::stop) {
        // Saved before the slider is overwritten, otherwise the standstill value would be what a
        // later mode change restores.
        saved_speed_value = speed.get_value();
        speed.setValue(standstill_speed_value);
    } else {
        speed.setValue(saved_speed_value);
    }
    last_mode = mode_index;
}

void kvn_calcframe::advance() {
    kvn_clip& owner = *clip;
    kvn_cached_media* media = owner.get_media();
    if (!media) return;
    if (!owner.clock_can_move()) {
        position = owner.get_position();
        return;
    }
    // The divisions below need a non-zero frame count and frame duration, so the hold above has to
    // return first.
    const double frames = media->get_frame_count();
    const double duration = media->get_frame_duration();
    const double key_in = owner.get_key_in();
    const double key_out = owner.get_key_out();
    const double anchor = owner.get_position();

    // A thousandth of a frame before key out: with 100 frames and key out at 1 this is 0.99999.
    const double end_hold = std::max(0.0, key_out - 0.001 / frames);
    const double from = anchor > key_out ? key_out : std::max(key_in, anchor);

    const int mode_index = kvn_clip_play_modes::clock_index(owner.mode_slider().get_value());
    follow_mode_change(owner, mode_index);

    kvn_slider& speed = owner.speed_slider();
    const double cut_speed = calcframe_cut_speed(speed.get_value());
    const double clip_time = owner.get_clip_time();
    double passed = (clip_time - owner.get_start_time()) * cut_speed;
    if (passed < 0.0 && media->get_media_kind() == kvn_media_kind::movie) {
        wxLogDebug("+++++++ ----------------------------- framediff below zero: %f, %li, %li", passed,
                   static_cast<long>(clip_time), static_cast<long>(owner.get_start_time()));
        passed = 0.0;
    }

    const double range = key_out - key_in;
    // Time to frames to a fraction of the whole media: 400 passed at 40 per frame is 10 frames, or
    // 0.1 of 100 frames.
    const double step = passed / duration / frames;
    // One range is added so that a small step back lands near the end: range 1, offset 0.1 and
    // step -0.3 give 0.8. An empty range skips fmod, which has no result for a zero divisor.
    double wrapped = range > 0.0 ? std::fmod(range + (from - key_in) + step, range) : 0.0;
    // Landing exactly on key out leaves remainder 0; it is turned into the full range so the clip
    // shows its end instead of jumping to key in.
    if (std::fabs(wrapped) <= DBL_EPSILON && from - key_in > 0.0) wrapped = range;
    const double looped = key_in + wrapped;
    const double unwrapped = from + step;
    const double offset = from - key_in + step;

    if (!owner.get_wrap_flag()) {
        // A wrap makes the plain and the folded offset differ by a whole range (1.2 against 0.2),
        // so a tenth of it tells a wrap from rounding.
        if ((cut_speed > 0.0 && offset - wrapped > 0.1 * range) || (cut_speed < 0.0 && wrapped - offset > 0.1 * range))
            owner.set_wrap_flag();
    }

    double next = looped;
    switch (mode_index) {
        case kvn_clip_play_modes::stop:
        case kvn_clip_play_modes::loop: break;
        case kvn_clip_play_modes::oneshot:
            if (speed.get_value() == standstill_speed_value) {
                next = from;
            } else if (speed.get_value() > standstill_speed_value && unwrapped >= end_hold) {
                // The speed is kept before the slider goes to standstill; kvn_clip::copy_from uses
                // it to give a copy of a finished one-shot its speed back.
                owner.set_oneshot_speed(owner.get_speed());
                next = end_hold;
                speed.setValue(standstill_speed_value);
            }
            if (speed.get_value() < standstill_speed_value && unwrapped <= key_in) {
                owner.set_oneshot_speed(owner.get_speed());
                next = key_in;
                speed.setValue(standstill_speed_value);
            }
            break;
        case kvn_clip_play_modes::bounce:
            if (unwrapped > key_out || unwrapped < key_in) {
                next = unwrapped > key_out ? key_out : key_in;
                // Mirrors the value around 0.5, which reverses the speed: 0.6 (1) becomes 0.4
                // (-1).
                speed.setValue(1.0f - speed.get_value());
            }
            break;
        case kvn_clip_play_modes::jitter: {
            const double spread = 10.0 / frames;
            // Up to five frames either way around the looped position.
            next = looped + calcframe_random_fraction() * spread - spread * 0.5;
            break;
        }
        case kvn_clip_play_modes::random: next = key_in + calcframe_random_fraction() * range; break;
        default:  // stop_at_start and one past the table
            next = 0.0;
            break;
    }

    const float snapped = kvn_clip_play_modes::value_of(mode_index);
    if (owner.mode_slider().get_value() != snapped) owner.mode_slider().setValue(snapped);

    position = next;
    owner.apply_speed();
}
