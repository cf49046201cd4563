// Seeking. Every loop that reads until a clock condition also ends when a
// read fails, so a target near the end cannot spin.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The tolerance is in milliseconds and its limit is included: 1000 and 1020 match with a tolerance
// of 20.
bool kvn_ffmpeg_within(std::int64_t a, std::int64_t b, double tolerance) {
    return std::abs(static_cast<std::int32_t>(b - a)) <= tolerance;
}

// no_frame means that the decoder needs more packets before it can give a picture, so loops go on
// after it.
bool kvn_ffmpeg_keeps_going(kvn_ffmpeg_result result) {
    return result == kvn_ffmpeg_code::ok || result == kvn_ffmpeg_code::no_frame;
}

}  // namespace

// With video, times match within half a frame to either side: 20 ms at 25 frames per second. With
// sound the tolerance is the length of one sample, about 0.02 ms at 48000 Hz, so whole
// milliseconds must be equal.
bool kvn_ffmpeg_decoder_core::times_match(std::int64_t a, std::int64_t b) const {
    if (has_video()) return kvn_ffmpeg_within(a, b, 500.0 / frame_rate());
    return kvn_ffmpeg_within(a, b, 1000.0 / audio_sample_rate());
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_seconds(double seconds) {
    // The fraction of a millisecond is cut off: 1.2345 seconds become 1234 ms.
    return seek_ms(static_cast<std::int64_t>(seconds * 1000.0));
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_frame(std::uint64_t frame) { return seek_ms(ms_from_frames(frame)); }

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_video_ms(std::int64_t target_ms) {
    // Checked here because seek_ms() would accept a file without video and position its sound.
    if (!has_video()) return kvn_ffmpeg_code::no_video_stream;
    return seek_ms(target_ms);
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::step_back() {
    const std::uint64_t frame = current_frame_number();
    // Before frame 0 lies no frame: the target would exceed the duration.
    if (frame == 0) return open_flag_ ? kvn_ffmpeg_code::incorrect_arguments : kvn_ffmpeg_code::not_initialized;
    return seek_frame(frame - 1);
}

// Decodes once from the streams present if the first decoded time of one is still unknown.
// seek_ms() needs these times as the lower bound for its target.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_first_times() {
    kvn_ffmpeg_result result = kvn_ffmpeg_code::ok;
    const bool video_unknown = has_video() && first_decoded_video_ms_ == -1;
    const bool audio_unknown = has_audio() && first_decoded_audio_ms_ == -1;
    if (!video_unknown && !audio_unknown) return result;
    if (has_video()) result = decode_next_video();
    if (has_audio()) result = decode_next_audio();
    return result;
}

void kvn_ffmpeg_decoder_core::seek_input(std::int64_t demuxer_target_ms) {
    // With stream index -1, av_seek_frame() expects microseconds: 1500 ms become 1,500,000.
    const std::int64_t target_us = demuxer_target_ms * 1000;
    // The key frame at or before the target, so that decoding on reaches
    // the target itself; without one, the next key frame. A stream without
    // time stamps or index (raw streams) starts over.
    if (av_seek_frame(format_, -1, target_us, AVSEEK_FLAG_BACKWARD) < 0 && av_seek_frame(format_, -1, target_us, 0) < 0)
        rewind_input();
    // The flags stand for a refused packet whose time was already counted. A packet read from the
    // new position has not been counted, so its time must not be skipped.
    video_resend_ = false;
    audio_resend_ = false;
    // The decoders still hold reference pictures and delayed frames from the old position, and
    // flushing drops them. A file with a single stream has no context for the other, hence the
    // null checks.
    if (video_codec_) avcodec_flush_buffers(video_codec_);
    if (audio_codec_) avcodec_flush_buffers(audio_codec_);
    // The flush also ends draining inside the decoder. If the flag stayed set, decode_video_step()
    // would read no further packets and go on asking for the remaining frames.
    draining_ = false;
}

void kvn_ffmpeg_decoder_core::rewind_input() {
    // If this fails too, the input has no new position and the clocks keep their values.
    if (av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0) return;
    // Clocks counted from packets without stamps start again with the input.
    video_clock_ms_ = 0;
    audio_clock_ms_ = 0;
    // With the flags cleared, the next packet of a stream sets its start time afresh instead of
    // being compared with the old one.
    first_video_known_ = false;
    first_audio_known_ = false;
}

// The order matters: the first times and the duration have to be known before the target is
// checked, and what was buffered at the old position has to go before the input moves. With video,
// one picture is decoded at the new place and the sound is then brought up to it.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_ms(std::int64_t target_ms) {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    const kvn_ffmpeg_result first = decode_first_times();
    if (first != kvn_ffmpeg_code::ok) return first;
    if (target_ms > duration_ms_) return kvn_ffmpeg_code::incorrect_arguments;
    // Already there: the rings, the decoders and the input are left as they are.
    if (times_match(current_ms(), target_ms)) return kvn_ffmpeg_code::ok;

    video_ring_->clear();
    audio_ring_->clear();
    video_resend_ = false;
    audio_resend_ = false;
    // A frame kept from measuring belongs to the old position. With the flag still set,
    // decode_next_video() would return at once without decoding at the new one.
    measured_video_pending_ = false;
    measured_audio_pending_ = false;
    const std::int64_t first_decoded = has_video() ? first_decoded_video_ms_ : first_decoded_audio_ms_;
    const std::int64_t clamped = std::max(target_ms, first_decoded);
    // A target before the first decoded time sends the demuxer to the very start. With a first
    // time of 80, target 30 gives 0 for the demuxer and 80 as the clamped target for sound.
    const std::int64_t demuxer_target = target_ms < first_decoded ? 0 : target_ms;
    if (!audio_stamps_broken_) seek_input(demuxer_target);

    if (!has_video()) return seek_audio_to(clamped);
    kvn_ffmpeg_result result = decode_next_video();
    if (!audio_stamps_broken_) result = land_at_or_before(target_ms, demuxer_target, result);
    // The return value is not used: the result of the seek is that of the picture.
    if (has_audio()) catch_up_audio();
    return result;
}

// The demuxer finds key frames by their decoding time. With pictures
// reordered (open groups of pictures), the key frame found can show after
// the target, and decoding on would never reach it: seek further back, a
// step that doubles each time, until the picture landed on shows at or
// before the target or the input starts over.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::land_at_or_before(std::int64_t target_ms, std::int64_t demuxer_target,
                                                             kvn_ffmpeg_result landed) {
    // At least 1 ms, because a step of 0 would stay 0 when doubled and the target would not move.
    std::int64_t step = std::max<std::int64_t>(1, ms_from_frames(1));
    while (landed == kvn_ffmpeg_code::ok && demuxer_target > 0 && video_clock_ms_ > target_ms &&
           !times_match(video_clock_ms_, target_ms)) {
        // With a first step of 40 ms, a target of 1000 moves to 960, 880, 720 and so on. At 0 the
        // loop ends, as nothing lies further back.
        demuxer_target = std::max<std::int64_t>(0, demuxer_target - step);
        step *= 2;
        seek_input(demuxer_target);
        landed = decode_next_video();
    }
    return landed;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::catch_up_audio() {
    // Nothing to do when no sound can be read or when it is not behind the picture. Neither counts
    // as a failure.
    if (read_packet_for(false) != kvn_ffmpeg_code::ok || video_clock_ms_ <= audio_clock_ms_) return kvn_ffmpeg_code::ok;
    audio_clock_ms_ = first_audio_ms_;
    // Works through packets that are already in the ring: with one present, read_packet_for()
    // reads nothing from the input. The loop ends when the ring is empty or the sound has reached
    // the picture's time.
    while (audio_ring_->count() > 0 && audio_clock_ms_ < video_clock_ms_) {
        if (read_packet_for(false) != kvn_ffmpeg_code::ok) break;
        if (!kvn_ffmpeg_keeps_going(decode_audio_packet())) break;
    }
    return kvn_ffmpeg_code::ok;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_audio_to(std::int64_t target_ms) {
    if (target_ms < first_audio_ms_ || target_ms > duration_ms_) return kvn_ffmpeg_code::incorrect_arguments;
    // A starting value for sound whose time is counted from bytes. When update_audio_clock() finds
    // a usable stamp, it replaces this value.
    audio_clock_ms_ = target_ms - 500;
    if (const kvn_ffmpeg_result read = read_packet_for(false); read != kvn_ffmpeg_code::ok) return read;
    const double sample_ms = 1000.0 / audio_sample_rate();
    // Packets before the target are discarded undecoded. With a target of 100 ms, a packet at 85
    // is dropped and one at 106 ends the loop, staying at the front of the ring as the next to
    // decode.
    while (!kvn_ffmpeg_within(audio_clock_ms_, target_ms, sample_ms) && audio_clock_ms_ <= target_ms) {
        audio_ring_->pop_discard();
        if (const kvn_ffmpeg_result read = read_packet_for(false); read != kvn_ffmpeg_code::ok) return read;
    }
    return kvn_ffmpeg_code::ok;
}

// Goes forward from the current position: the demuxer is not moved and the rings are not cleared.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_audio_forward(std::int64_t target_ms) {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    return seek_audio_to(target_ms);
}

// Reads on from the current position without moving the demuxer. Decoding starts at the next key
// frame and goes on until a picture matches the target or lies after it.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_forward(std::int64_t target_ms) {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    if (!has_video()) return kvn_ffmpeg_code::no_video_stream;
    bool key_seen = false;
    for (;;) {
        if (const kvn_ffmpeg_result read = read_packet_for(true); read != kvn_ffmpeg_code::ok) return read;
        const AVPacket* packet = video_ring_->front();
        // Pictures between key frames depend on others that may not have been decoded, so packets
        // are dropped until a key frame comes. After that, none is skipped.
        if (!key_seen && (packet->flags & AV_PKT_FLAG_KEY) == 0) {
            video_ring_->pop_discard();
            continue;
        }
        key_seen = true;
        const kvn_ffmpeg_result decoded = decode_video_packet();
        if (!kvn_ffmpeg_keeps_going(decoded)) return decoded;
        if (decoded == kvn_ffmpeg_code::ok && (times_match(video_clock_ms_, target_ms) || video_clock_ms_ >= target_ms))
            break;
    }
    // The sound is decoded up to the picture's time. If that stops early, the seek still succeeds,
    // because the picture is in place.
    while (has_audio() && audio_clock_ms_ < video_clock_ms_) {
        if (decode_next_audio() != kvn_ffmpeg_code::ok) break;
    }
    return kvn_ffmpeg_code::ok;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::seek_accurate(std::int64_t target_ms) {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    if (!has_video()) return seek_ms(target_ms);
    if (target_ms > duration_ms_) return kvn_ffmpeg_code::incorrect_arguments;
    // A matching clock counts only if the last packet looked at carried data: read_packet_for()
    // clears time_stamp_seen_ on an empty packet.
    if (times_match(video_clock_ms_, target_ms) && time_stamp_seen_) return kvn_ffmpeg_code::ok;
    // The loop below can only read forward, so a target behind the clock is reached by opening the
    // file again and seeking from there.
    if (target_ms < video_clock_ms_) {
        close();
        if (const kvn_ffmpeg_result reopened = open(); reopened != kvn_ffmpeg_code::ok) return reopened;
        return seek_ms(target_ms);
    }
    for (;;) {
        if (const kvn_ffmpeg_result read = read_packet_for(true); read != kvn_ffmpeg_code::ok) return read;
        const AVPacket* packet = video_ring_->front();
        const std::int64_t ahead = target_ms - video_clock_ms_;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // Packets far before the target are dropped undecoded. With a target of 10000, a packet at
        // 4000 is 6000 ahead and is dropped even if it is a key frame. A key frame at 5200 is 4800
        // ahead and is decoded. Packets of either kind are decoded from less than 3500 ahead, so
        // one at 6600 passes.
        if (!((key && ahead < 5000) || ahead < 3500)) {
            video_ring_->pop_discard();
            continue;
        }
        const kvn_ffmpeg_result decoded = decode_video_packet();
        if (!kvn_ffmpeg_keeps_going(decoded)) return decoded;
        // decode_video_packet() has set the clock to the time of the picture it received. The
        // first picture within half a frame of the target, or after it, ends the search.
        if (decoded == kvn_ffmpeg_code::ok && (times_match(video_clock_ms_, target_ms) || video_clock_ms_ > target_ms))
            return kvn_ffmpeg_code::ok;
    }
}
