// Sound decoding: packets decoded and resampled to interleaved signed
// 16-bit at the output rate, channels kept.
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

// Goes on through packets until one gives sound or an error, because a decoder may take a packet
// and answer with no samples yet. Sound already decoded by ensure_duration is delivered first, so
// it is not skipped.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_next_audio() {
    ensure_duration();
    if (measured_audio_pending_) {
        measured_audio_pending_ = false;
        return kvn_ffmpeg_code::ok;
    }
    for (;;) {
        if (const kvn_ffmpeg_result read = read_packet_for(false); read != kvn_ffmpeg_code::ok) return read;
        const AVPacket* packet = audio_ring_->front();
        if (!packet) return kvn_ffmpeg_code::buffer_empty;
        if (packet->size == 0) {
            audio_ring_->pop_discard();
            continue;
        }
        const kvn_ffmpeg_result decoded = decode_audio_packet();
        if (decoded != kvn_ffmpeg_code::ok || audio_bytes_ > 0) return decoded;
    }
}

// Sends the front packet once, then collects every frame the decoder has ready and resamples them
// into one run of bytes. audio_bytes_ is the length of that run and is replaced, not added to.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::decode_audio_packet() {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    AVPacket* packet = audio_ring_->front();
    if (!packet) return kvn_ffmpeg_code::buffer_empty;
    if (packet->size == 0) {
        audio_ring_->pop_discard();
        return kvn_ffmpeg_code::incorrect_arguments;
    }
    // The audio output may have reopened its stream at another rate.
    if (resampler_rate_ != kvn_audio_output_rate()) {
        // When no audio stream is left after the rebuild, the method returns before it touches the
        // decoder.
        if (const kvn_ffmpeg_result made = open_resampler(); made != kvn_ffmpeg_code::ok || !has_audio()) return made;
    }
    const int sent = avcodec_send_packet(audio_codec_, packet);
    // A refused packet (EAGAIN) stays at the front as the next to send.
    if (sent != AVERROR(EAGAIN))
        audio_ring_->pop_discard();
    else
        audio_resend_ = true;
    // The packet has already left the ring here, so a damaged one is passed over and not sent
    // again.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return kvn_ffmpeg_code::no_frame;

    std::vector<AVFrame*> frames;
    std::size_t input_bytes = 0;
    // Emptying the decoder also makes room for a packet it refused, so the next call can send it.
    for (;;) {
        AVFrame* frame = av_frame_alloc();
        if (avcodec_receive_frame(audio_codec_, frame) < 0) {
            av_frame_free(&frame);
            break;
        }
        // Bytes in the decoder's own sample format without padding: 1024 stereo float samples
        // count 1024 x 2 x 4 = 8192.
        const int size = av_samples_get_buffer_size(nullptr, frame->ch_layout.nb_channels, frame->nb_samples,
                                                    static_cast<AVSampleFormat>(frame->format), 1);
        if (size > 0) input_bytes += static_cast<std::size_t>(size);
        frames.push_back(frame);
    }
    const std::int32_t produced = resample_frames(frames.data(), static_cast<int>(frames.size()), input_bytes);
    for (AVFrame*& frame : frames) av_frame_free(&frame);
    if (sent == AVERROR(EAGAIN) && produced == 0) return kvn_ffmpeg_code::no_frame;
    if (first_decoded_audio_ms_ == -1) first_decoded_audio_ms_ = audio_clock_ms_;
    audio_bytes_ = produced;
    return kvn_ffmpeg_code::ok;
}

void kvn_ffmpeg_decoder_core::reserve_audio_buffer(std::size_t input_bytes) {
    // The whole part of the rate ratio plus one: 48000 to 44100 gives 0 + 1 = 1, and 22050 to
    // 44100 gives 2 + 1 = 3.
    const float ratio =
        std::floor(static_cast<float>(kvn_audio_output_rate()) / static_cast<float>(audio_codec_->sample_rate)) + 1.0f;
    const auto needed = static_cast<std::int32_t>(ratio * static_cast<float>(input_bytes));
    // A buffer that is large enough is used again, so the next sound overwrites the last one, also
    // for a holder of the shared pointer.
    if (audio_capacity_ >= needed) return;
    // Earlier holders keep their buffer through the shared pointer.
    audio_buffer_ = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(needed)]);
    audio_capacity_ = needed;
}

std::int32_t kvn_ffmpeg_decoder_core::resample_frames(AVFrame** frames, int frame_count, std::size_t input_bytes) {
    std::int32_t produced = 0;
    try {
        reserve_audio_buffer(input_bytes);
        const int channels = audio_codec_->ch_layout.nb_channels;
        for (int i = 0; i < frame_count && audio_buffer_; ++i) {
            std::uint8_t* out = audio_buffer_.get() + produced;
            // Free room in samples per channel, the unit swr_convert expects: 8192 free bytes in
            // stereo are 8192 / 2 / 2 = 2048.
            const int space = (audio_capacity_ - produced) / 2 / channels;
            const int converted =
                swr_convert(resampler_, &out, space, const_cast<const std::uint8_t**>(frames[i]->extended_data),
                            frames[i]->nb_samples);
            // Back to bytes, so the next frame lands right behind this one: 941 stereo samples add
            // 3764. A negative answer is an error and adds nothing.
            if (converted > 0) produced += converted * channels * 2;
        }
    } catch (const std::exception&) {
        // Reached when the larger buffer cannot be allocated; nothing has been converted by then,
        // so the answer is 0.
        std::printf("crash\n");
    }
    return produced;
}
