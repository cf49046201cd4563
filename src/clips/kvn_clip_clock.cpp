// The clip's play clock: the per-frame update, seeks, speed, keys and the
// millisecond conversions.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_play_modes.h"
#include "clips/kvn_clip_playbutton.h"
#include "clips/kvn_clip_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_value_fade.h"

namespace {

// Lies outside the 0 to 1 play range; as the answer of has_clip_sync it means that no position is
// queued.
constexpr double clip_no_sync_position = -33.0;
// Matches no case in on_control_changed, which lets show_position move the slider without causing
// a seek.
constexpr std::int32_t clip_silent_target_index = -33;
constexpr int clip_cache_chunk_frames = 50;

std::int32_t clip_cache_chunk_first_frame(std::int32_t frame) {
    // Integer division drops the remainder: frame 120 gives 100 and frame 49 gives 0.
    return (frame / clip_cache_chunk_frames) * clip_cache_chunk_frames;
}

}  // namespace

bool kvn_clip::clock_can_move() const {
    // The millisecond setters divide by compute_length_ms, so a zero product has to stop them
    // first.
    return media && static_cast<double>(media->get_frame_count()) * media->get_frame_duration() != 0.0;
}

double kvn_clip::clamp_to_keys(double fraction) const {
    // The upper key is tested first: with keys 0.2 and 0.8, 0.9 becomes 0.8 and 0.1 becomes 0.2.
    // Unlike std::clamp, this stays defined when the in key lies above the out key.
    const double end = get_key_out();
    return fraction > end ? end : std::max(get_key_in(), fraction);
}

bool kvn_clip::is_playing() const { return play_button->is_playing(); }

void kvn_clip::set_playing(bool playing) { play_button->set_playing(playing); }

double kvn_clip::get_clip_time() {
    const double elapsed = kvn_shell::engine_time() - time_origin;
    // Not a plain getter: until the media has a frame ready, the call also moves start_time to the
    // elapsed time.
    if (!media || !media->is_frame_ready(kvn_wptr<kvn_clip>(this))) start_time = elapsed;
    return std::max(0.0, elapsed);
}

void kvn_clip::show_position(double fraction) {
    // During setValue the slider reports under an ignored index; under position_index the change
    // would come back as a seek. The index must be restored afterwards, or later slider moves
    // would be ignored too.
    position->set_target(self(), clip_silent_target_index);
    position->setValue(static_cast<float>(fraction));
    position->set_target(self(), position_index);
}

void kvn_clip::repair_key_range() {
    const float in = key_in->get_value();
    const float out = key_out->get_value();
    // The negated test also catches NaN, which fails every comparison and ends up as 0. With in
    // 0.7 and out 0.4 the in key gives way and becomes 0.4.
    if (!(in >= std::min(0.0f, out) && in <= std::max(0.0f, out)))
        key_in->setValue(in > out ? out : std::max(0.0f, in));
    // Read again, because the out key is checked against the repaired in key: out 1.3 becomes 1.0,
    // and a NaN falls back to the in key.
    const float repaired_in = key_in->get_value();
    if (!(out >= std::min(repaired_in, 1.0f) && out <= std::max(repaired_in, 1.0f)))
        key_out->setValue(out > 1.0f ? 1.0f : std::max(repaired_in, out));
}

// Picks the next position by priority: a route into the position slider wins, then a queued sync
// position, then the clip's own clock, which advances only in that last case.
void kvn_clip::update_play_position() {
    if (!media) return;
    if (get_type_id() != kvn_widget_kind::preload_clip) {
        if (auto* registry = services.registry())
            sync_key = registry->address_of(kvn_wptr<kvn_widget>(position.get())).Lower().ToStdString();
    }
    const double queued = services.has_clip_sync(sync_key);
    double next = 0.0;
    if (!position->get_incoming_routes().empty()) {
        next = position->get_value();
    } else if (queued != clip_no_sync_position && media->is_synchronizable()) {
        next = queued;
    } else {
        if (queued != clip_no_sync_position) log_info_once("ME017: This media type is not synchronizable");
        if (!clock.clip) clock.clip = kvn_wptr<kvn_clip>(this);
        clock.advance();
        next = clock.position;
    }
    // Must come before start_time is renewed below, because times.progress grows by the time
    // passed since the old value.
    update_time_values();
    repair_key_range();
    anchor = next;
    show_position(next);
    start_time = get_clip_time();
    current_frame = static_cast<float>(media->get_frame_count() * next);
    publish_sync_snapshot();
}

void kvn_clip::update_time_values() {
    // Zero without media, which makes position, begin and end zero too; at 10000 ms a key in of
    // 0.25 gives a begin of 2500.
    const double length = compute_length_ms();
    const double now = kvn_shell::engine_time() - time_origin;
    times.frame_duration = media ? media->get_frame_duration() : 0.0f;
    times.one_frame = times.frame_duration;
    times.progress += now - start_time;
    times.position = length * clock.position;
    times.begin = get_key_in() * length;
    times.end = get_key_out() * length;
}

void kvn_clip::apply_speed() {
    // Maps the slider's 0 to 1 onto -5 to 5: 0.5 is standstill and 0.6 is speed 1.
    double value = static_cast<double>(speed->get_value()) * 10.0 - 5.0;
    if (media) media->set_speed(kvn_wptr<kvn_clip>(this), value);
    if (std::fabs(static_cast<double>(speed->get_scaled_value()) - value) >= 0.0001)
        speed->set_scaled_value(value, false);
    set_playing(value != 0.0);
}

void kvn_clip::seek_media() {
    if (!media) return;
    start_time = get_clip_time();
    wrap_flag.store(false);
    const double frames = media->get_frame_count();
    current_frame = static_cast<float>(frames * anchor);
    double fraction = anchor;
    // With 200 frames and an anchor of 0.25 the media is asked for frame 50. The anchor is then
    // taken back from fraction, held within 0 to 1, so that slider and progress show the same
    // place.
    media->seek(kvn_wptr<kvn_clip>(this), static_cast<std::int32_t>(frames * anchor), fraction);
    anchor = std::clamp(fraction, 0.0, 1.0);
    show_position(anchor);
    times.progress = compute_length_ms() * anchor;
    // Taken again after the seek, so that the time the seek took is not added to the progress just
    // set.
    start_time = get_clip_time();
    publish_sync_snapshot();
}

void kvn_clip::seek(double fraction) {
    if (!media) return;
    // Not limited to the key range, unlike a move of the position slider, which passes through
    // clamp_to_keys.
    anchor = fraction;
    seek_media();
}

void kvn_clip::on_control_changed(std::int32_t child_index) {
    switch (child_index) {
        case speed_index: apply_speed(); break;
        case key_in_index:
            anchor = get_key_in();
            seek_media();
            break;
        case key_out_index: jump_before_key_out(); break;
        case position_index: {
            const double wanted = position->get_value();
            // A value equal to the anchor is where the clip already stands, so it needs no seek.
            if (std::fabs(wanted - anchor) <= DBL_EPSILON) break;
            anchor = clamp_to_keys(wanted);
            seek_media();
            break;
        }
        default: break;
    }
}

double kvn_clip::get_speed() const { return static_cast<double>(speed->get_value()) * 10.0 - 5.0; }

// The inverse of get_speed: speed 1 becomes (1 + 5) / 10 = 0.6.
void kvn_clip::set_speed(float value) { speed->setValue((value + 5.0f) / 10.0f); }

void kvn_clip::restore_speed() { speed->setValue(static_cast<float>((oneshot_speed + 5.0) / 10.0)); }

bool kvn_clip::is_speed_zero() const { return std::fabs(get_speed()) <= DBL_EPSILON; }

double kvn_clip::get_key_in() const { return key_in->get_value(); }
double kvn_clip::get_key_out() const { return key_out->get_value(); }
void kvn_clip::set_key_in(double value) { key_in->setValue(static_cast<float>(value)); }
void kvn_clip::set_key_out(double value) { key_out->setValue(static_cast<float>(value)); }

float kvn_clip::get_key_in_frame() const {
    if (!media) return 0.0f;
    return static_cast<float>(get_key_in() * media->get_frame_count());
}

float kvn_clip::get_key_out_frame() const {
    if (!media) return 0.0f;
    // One less than the count, so a key out of 1.0 gives the last frame's index, 99 for 100
    // frames.
    return static_cast<float>(get_key_out() * (static_cast<double>(media->get_frame_count()) - 1.0));
}

double kvn_clip::compute_length_ms() const {
    if (!media) return 0.0;
    // Speed zero counts as 1 to avoid a division by zero. 250 frames of 40 ms last 5000 ms at
    // speed 2, and a negative speed gives a negative length.
    const double speed_now = is_speed_zero() ? 1.0 : get_speed();
    return static_cast<double>(media->get_frame_count()) * media->get_frame_duration() / speed_now;
}

float kvn_clip::get_length_ms() const {
    if (!media) return 0.0f;
    const float speed_now = is_speed_zero() ? 1.0f : static_cast<float>(get_speed());
    return static_cast<float>(media->get_frame_count()) * media->get_frame_duration() / speed_now;
}

float kvn_clip::get_remaining_ms() const { return static_cast<float>(get_length_ms() * (get_key_out() - anchor)); }

void kvn_clip::set_position_ms(double ms) {
    if (!clock_can_move()) return;
    // The length already includes the speed, so ms counts play time at the current speed: 2500 of
    // 10000 gives 0.25.
    anchor = ms / compute_length_ms();
    seek_media();
}

void kvn_clip::set_key_in_ms(double ms) {
    if (!clock_can_move()) return;
    key_in->setValue(static_cast<float>(ms / compute_length_ms()));
    // Read back from the slider, so the seek goes to the value the key holds rather than to the
    // one requested.
    anchor = get_key_in();
    seek_media();
}

void kvn_clip::set_key_out_ms(double ms) {
    if (!clock_can_move()) return;
    key_out->setValue(static_cast<float>(ms / compute_length_ms()));
}

void kvn_clip::rewind_to_key_in() {
    if (anchor == get_key_in()) return;
    anchor = get_key_in();
    seek_media();
}

wxString kvn_clip::get_play_mode_name() const { return kvn_clip_play_modes::name_of(mode->get_value()); }

void kvn_clip::set_play_mode(const wxString& name) {
    mode->setValue(play_mode_to_value(name));
    // Runs the clip's handling of mode_index directly, without relying on setValue to report the
    // change.
    receive_notification(t_widget_notification{static_cast<float>(mode_index), 0.0f, 0.0f, -1.0f});
}

bool kvn_clip::is_oneshot() const { return get_play_mode_name() == translate("oneshot"); }

void kvn_clip::update_mode_caption() { mode->set_name("Mode:" + get_play_mode_name()); }

void kvn_clip::play() {
    mode->setValue(remembered_mode_value);
    if (get_play_mode_name() != translate("stop")) set_playing(true);
}

void kvn_clip::pause() {
    const float value = mode->get_value();
    // Mode values 0 and 1 are not remembered. As this method itself writes 0, a second pause keeps
    // the mode that play brings back.
    if (std::fabs(value) > FLT_EPSILON && std::fabs(value - 1.0f) > FLT_EPSILON) remembered_mode_value = value;
    mode->setValue(0.0f);
    set_playing(false);
}

void kvn_clip::set_stopped(bool stopped) {
    const wxString stop_name = translate("stop");
    if (!stopped) {
        set_play_mode(remembered_mode_name);
        return;
    }
    // Stopping twice must not store stop as the mode to return to.
    if (get_play_mode_name() != stop_name) remembered_mode_name = get_play_mode_name();
    set_play_mode(stop_name);
}

void kvn_clip::slider_pos_advance(int frames, std::uint64_t duration_ms, int kind) {
    if (!media) {
        KVN_INFO("Call kvn_clip::slider_pos_advance on clip without media");
        return;
    }
    const double count = media->get_frame_count();
    if (count == 0.0) return;
    double target = 0.0;
    // Kinds 3 to 5 move relative to the rounded current frame: 49.6 of 200 plus 10 gives 0.25 +
    // 0.05 = 0.30. Kinds 6 to 8 take frames as absolute, so 50 gives 0.25. The other kinds up to
    // 13 start no fade.
    if (kind >= 3 && kind <= 5)
        target = std::floor(current_frame + 0.5) / count + frames / count;
    else if (kind >= 6 && kind <= 8)
        target = frames / count;
    else if (kind >= 0 && kind <= 13)
        return;
    position->get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), position->get_value(),
                                     clip_no_sync_position, static_cast<double>(duration_ms), target,
                                     static_cast<kvn_fade_kind>(kind));
}

// Appends the first frames of the cache chunks that playback is heading for, one entry per second
// ahead. An entry can repeat, since neighbouring seconds may fall into the same chunk.
bool kvn_clip::collect_prefetch_frames(std::vector<std::int32_t>& frames, int seconds) {
    if (!media || media->get_media_kind() > kvn_media_kind::reserved_frame_cached) return false;
    if (seconds < 0) seconds = services.config().get_int("/performance/", "video_disk_seconds_loadahead", 2);
    const auto count = static_cast<std::int32_t>(media->get_frame_count());
    const auto current = static_cast<std::int32_t>(current_frame);
    const auto first = static_cast<std::int32_t>(get_key_in() * count);
    const auto last = static_cast<std::int32_t>(get_key_out() * (count - 1));
    const std::int32_t range = last - first;
    // A zero range has to leave here, because it is the divisor of the remainder below.
    if (range == 0 || is_speed_zero() || media->get_frame_duration() == 0.0f) {
        frames.push_back(clip_cache_chunk_first_frame(current));
        return true;
    }
    // Frames played in one second, at most one chunk: speed 1 at 40 ms per frame gives 25.
    const auto step = std::min(static_cast<std::int32_t>(get_speed() * (1000.0 / media->get_frame_duration())),
                               clip_cache_chunk_frames);
    for (int i = 0; i < seconds; ++i) {
        // The remainder wraps from the key out back to the key in. With first 0, range 249, step
        // 25 and current 240, two seconds give frames 240 and 16, stored as 200 and 0.
        const std::int32_t frame = std::clamp((current - first + i * step) % range + first, 0, count);
        frames.push_back(clip_cache_chunk_first_frame(frame));
    }
    return true;
}
