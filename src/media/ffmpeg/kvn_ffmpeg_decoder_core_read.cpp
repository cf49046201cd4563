// Demultiplexing into the two packet rings, the stream clocks and the
// duration's measurement.
#include <algorithm>
#include <cmath>

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The mark for a missing time stamp. Stamps and durations are compared with it before they are
// converted, since the arithmetic would take it for a real, huge negative number.
constexpr std::int64_t kvn_ffmpeg_no_stamp = AV_NOPTS_VALUE;

}  // namespace

// Milliseconds from the stream's start to the stamp. The start is first turned back into stamp
// units and subtracted there. With a time base of 1/90000, stamp 180000 and first_ms 1000, the
// start is 90000 and the result 1000 ms.
std::int64_t kvn_ffmpeg_decoder_core::stream_ms(int stream_index, std::int64_t stamp, std::int64_t first_ms) const {
    const AVRational base = format_->streams[stream_index]->time_base;
    const double num = base.num;
    const double den = base.den;
    const auto first_stamp = static_cast<std::int64_t>(static_cast<double>(first_ms) * den / num / 1000.0);
    return static_cast<std::int64_t>(static_cast<double>(stamp - first_stamp) * num / den * 1000.0);
}

namespace {

// Milliseconds without the start subtracted, as needed to find the start itself. With a time base
// of 1/25, stamp 50 gives 2000 ms.
std::int64_t kvn_ffmpeg_stamp_ms(const AVRational& base, std::int64_t stamp) {
    return static_cast<std::int64_t>(static_cast<double>(stamp * base.num) / base.den * 1000.0);
}

}  // namespace

// Reads until the given ring holds a packet; if it already does, nothing is read. Packets of the
// other chosen stream met on the way go into their own ring, so they are not lost, and those of
// further streams are dropped.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::fill_ring(const PacketBuffer& ring) {
    AVPacket* packet = av_packet_alloc();
    kvn_ffmpeg_result result = kvn_ffmpeg_code::ok;
    while (ring.count() == 0) {
        // A read error and the end of the file are not told apart: both become video_end.
        if (av_read_frame(format_, packet) < 0) {
            result = kvn_ffmpeg_code::video_end;
            break;
        }
        if (packet->stream_index == video_index_ && has_video())
            video_ring_->push(packet);
        else if (packet->stream_index == audio_index_ && has_audio())
            audio_ring_->push(packet);
        // av_read_frame() does not release what the packet held before, so this must happen before
        // the next round, also for packets that went into no ring.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return result;
}

// Reads a single packet, whichever stream it belongs to. The result is ok even when the packet
// belongs to neither chosen stream and is dropped.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::read_one_packet() {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    AVPacket* packet = av_packet_alloc();
    kvn_ffmpeg_result result = kvn_ffmpeg_code::ok;
    if (av_read_frame(format_, packet) < 0)
        result = kvn_ffmpeg_code::video_end;
    else if (packet->stream_index == video_index_ && has_video())
        video_ring_->push(packet);
    else if (packet->stream_index == audio_index_ && has_audio())
        audio_ring_->push(packet);
    av_packet_free(&packet);
    return result;
}

// Makes sure that a packet stands at the front of the stream's ring and moves that stream's clock
// to it. The packet stays in the ring: the caller decodes or discards it.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::read_packet_for(bool video) {
    ensure_duration();
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    PacketBuffer& ring = video ? *video_ring_ : *audio_ring_;
    if (const kvn_ffmpeg_result filled = fill_ring(ring); filled != kvn_ffmpeg_code::ok) return filled;
    const AVPacket* packet = ring.front();
    if (!packet) return kvn_ffmpeg_code::buffer_empty;
    if (packet->size == 0) {
        time_stamp_seen_ = false;
        return kvn_ffmpeg_code::ok;
    }
    bool& resend = video ? video_resend_ : audio_resend_;
    // This packet was refused by the decoder and its time has already been counted. Without this
    // return, a packet without a stamp would add its frame time twice, 80 ms instead of 40 at 25
    // frames per second.
    if (resend) {
        resend = false;
        return kvn_ffmpeg_code::ok;
    }
    if (video)
        update_video_clock(*packet);
    else
        update_audio_clock(*packet);
    return kvn_ffmpeg_code::ok;
}

void kvn_ffmpeg_decoder_core::update_video_clock(const AVPacket& packet) {
    if (packet.pts == kvn_ffmpeg_no_stamp) {
        // Without a stamp the clock moves on by one frame, cut to whole milliseconds: 40 at 25
        // frames per second, 33 at 30.
        video_clock_ms_ += static_cast<std::int64_t>(1000.0 / frame_rate());
        if (!first_video_known_ || video_clock_ms_ < first_video_ms_) first_video_ms_ = video_clock_ms_;
    } else {
        const std::int64_t t = kvn_ffmpeg_stamp_ms(format_->streams[video_index_]->time_base, packet.pts);
        // Packets come in decoding order, so a later one can show earlier. Stamps of 80, 40 and
        // 120 ms set the start to 80 and then 40, and the clock reads 0, 0 and 80. The start is
        // lowered before the clock is computed from it.
        if (!first_video_known_ || t < first_video_ms_) first_video_ms_ = t;
        video_clock_ms_ = stream_ms(video_index_, packet.pts, first_video_ms_);
        duration_ms_ = std::max(duration_ms_, video_clock_ms_);
    }
    first_video_known_ = true;
    time_stamp_seen_ = true;
}

void kvn_ffmpeg_decoder_core::update_audio_clock(const AVPacket& packet) {
    // In a file without video, a packet with both stamps at 0 after a start other than 0 shows
    // that the stamps cannot be used. The clock is then counted from decoded bytes, and seek_ms()
    // no longer moves the input.
    if (!has_video() && first_audio_known_ && first_audio_ms_ != 0 && packet.pts == 0 && packet.dts == 0)
        audio_stamps_broken_ = true;
    const bool missing = audio_stamps_broken_ || packet.dts == kvn_ffmpeg_no_stamp;
    if (missing) {
        // The last decode's bytes were made at the output rate.
        const int channels = std::max(1, audio_channels());
        // Bytes divided by channels, by 2 bytes per sample and by the rate: 17640 bytes in 2
        // channels at 44100 Hz are 100 ms.
        audio_clock_ms_ += static_cast<std::int64_t>(static_cast<double>(audio_bytes_) * 1000.0 / channels / 2 /
                                                     kvn_audio_output_rate());
        if (!first_audio_known_)
            first_audio_ms_ = video_clock_ms_;
        else if (audio_clock_ms_ < first_audio_ms_)
            first_audio_ms_ = audio_clock_ms_;
    } else {
        const std::int64_t t = kvn_ffmpeg_stamp_ms(format_->streams[audio_index_]->time_base, packet.dts);
        if (!first_audio_known_ || t < first_audio_ms_) first_audio_ms_ = t;
        audio_clock_ms_ = stream_ms(audio_index_, packet.dts, first_audio_ms_);
    }
    first_audio_known_ = true;
}

void kvn_ffmpeg_decoder_core::ensure_duration() {
    if (duration_state_ != kvn_ffmpeg_code::not_initialized || !open_flag_) return;
    // Set before measuring, because decode_next_video() and read_packet_for() call
    // ensure_duration() again. With the state still not_initialized they would recurse without
    // end.
    duration_state_ = kvn_ffmpeg_code::ok;
    measure_first_decode();
    if (duration_state_ != kvn_ffmpeg_code::ok) return;
    const std::int64_t container = format_->duration;
    if (container == kvn_ffmpeg_no_stamp) {
        read_to_end_for_duration();
        return;
    }
    const int main_index = has_video() ? video_index_ : audio_index_;
    if (main_index < 0) {
        duration_ms_ = static_cast<std::int64_t>(static_cast<double>(container) * 1000.0 / 1000000.0);
        return;
    }
    const AVStream* stream = format_->streams[main_index];
    const std::int64_t num = stream->time_base.num;
    const std::int64_t den = stream->time_base.den;
    std::int64_t d = stream->duration;
    // The container's duration is in microseconds and is converted to stream units here:
    // 10,000,000 with a time base of 1/25 gives 250. The next line turns 250 into 10000 ms.
    if (d == kvn_ffmpeg_no_stamp) d = (den * container / num) / 1000000;
    duration_ms_ = static_cast<std::int64_t>(static_cast<double>(num * d) * 1000.0) / den;
}

void kvn_ffmpeg_decoder_core::measure_first_decode() {
    const bool video = has_video();
    while ((video ? first_decoded_video_ms_ : first_decoded_audio_ms_) == -1) {
        const kvn_ffmpeg_result result = video ? decode_next_video() : decode_next_audio();
        // The frame has been decoded but not handed out. The flag makes the next
        // decode_next_video() return it instead of decoding another, so measuring does not swallow
        // the first frame.
        if (result == kvn_ffmpeg_code::ok) {
            (video ? measured_video_pending_ : measured_audio_pending_) = true;
        } else if (result != kvn_ffmpeg_code::no_frame) {
            // The failure is kept as the state of the duration, so ensure_duration() does not try
            // again.
            duration_state_ = result;
            return;
        }
    }
}

void kvn_ffmpeg_decoder_core::read_to_end_for_duration() {
    const bool video = has_video();
    PacketBuffer& ring = video ? *video_ring_ : *audio_ring_;
    while (read_packet_for(video) == kvn_ffmpeg_code::ok) {
        duration_ms_ = std::max(duration_ms_, video ? video_clock_ms_ : audio_clock_ms_);
        // Without this the ring would stay filled, fill_ring() would read nothing and the loop
        // would stay on the same packet.
        ring.pop_discard();
    }
    // No time above 0 was found in the whole input, so there is no duration to work with.
    if (duration_ms_ == 0) duration_state_ = kvn_ffmpeg_code::format_unsupported;
}
