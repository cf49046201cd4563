// Video decoding: one frame per decode_next_video, with the decoder's
// delayed frames drained after the last packet. Every decoder is drained:
// one that runs on several frame threads holds frames back even when it
// does not declare delayed output.
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_next_video() {
    ensure_duration();
    if (measured_video_pending_) {
        measured_video_pending_ = false;
        return kvn_ffmpeg_code::ok;
    }
    kvn_ffmpeg_result result;
    do {
        result = decode_video_step();
    } while (result == kvn_ffmpeg_code::no_frame);
    return result;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_video_step() {
    if (!draining_) {
        const kvn_ffmpeg_result read = read_packet_for(true);
        if (read == kvn_ffmpeg_code::video_end && has_video())
            draining_ = true;
        else if (read != kvn_ffmpeg_code::ok)
            return read;
    }
    if (draining_) {
        AVPacket* empty = av_packet_alloc();
        video_ring_->push(empty);
        av_packet_free(&empty);
        return decode_video_packet();
    }
    const AVPacket* packet = video_ring_->front();
    if (!packet) return kvn_ffmpeg_code::buffer_empty;
    if (packet->size == 0) {
        video_ring_->pop_discard();
        return kvn_ffmpeg_code::no_frame;  // start over with the next packet
    }
    return decode_video_packet();
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_video_packet() {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    AVPacket* packet = video_ring_->front();
    if (!packet) return kvn_ffmpeg_code::buffer_empty;
    av_frame_free(&last_frame_);
    last_frame_ = av_frame_alloc();
    int sent;
    if (draining_) {
        video_ring_->pop_discard();
        sent = avcodec_send_packet(video_codec_, nullptr);
    } else {
        sent = avcodec_send_packet(video_codec_, packet);
        // A refused packet (EAGAIN) stays at the front of the ring as the
        // next to send: the decoder's output is received first.
        if (sent != AVERROR(EAGAIN))
            video_ring_->pop_discard();
        else
            video_resend_ = true;
    }
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
        av_frame_free(&last_frame_);
        return kvn_ffmpeg_code::no_frame;
    }
    return receive_video_frame();
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::receive_video_frame() {
    const int received = avcodec_receive_frame(video_codec_, last_frame_);
    if (received == 0) {
        std::int64_t stamp = last_frame_->pts;
        if (stamp == AV_NOPTS_VALUE) stamp = last_frame_->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE) video_clock_ms_ = stream_ms(video_index_, stamp, first_video_ms_);
        if (first_decoded_video_ms_ == -1) first_decoded_video_ms_ = video_clock_ms_;
        av_frame_free(&current_frame_);
        current_frame_ = av_frame_clone(last_frame_);
        target_a_.filled = false;
        target_b_.filled = false;
        return kvn_ffmpeg_code::ok;
    }
    av_frame_free(&last_frame_);
    if (received == AVERROR_EOF) {
        draining_ = false;
        return kvn_ffmpeg_code::video_end;
    }
    if (received == AVERROR(EAGAIN)) return kvn_ffmpeg_code::no_frame;
    return kvn_ffmpeg_code::decoder_generic;
}
