// Opening the input, choosing the streams and opening their decoders and
// the resampler.
#include <cstdio>
#include <new>
#include <thread>

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Frames of 3840 x 2160 and more decode on every logical processor.
constexpr long kvn_ffmpeg_large_frame_pixels = 3840L * 2160L;

// The count is taken once, on the first call, and kept in the static for later calls.
// hardware_concurrency() may return 0 when the number is not known, and 1 then stands in for it.
int kvn_ffmpeg_processor_count() {
    static const int count = [] {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1 : static_cast<int>(n);
    }();
    return count;
}

}  // namespace

// Runs the steps in order, with a step skipped once one before it has failed. The decoders need
// the stream indices from choose_streams(), and open_resampler() reads the sample format and rate
// from the opened audio decoder. open_audio_decoder() returns nothing: it reports failure by
// setting audio_index_ to -1, so has_audio() is asked again before the resampler is made.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::open_streams() {
    kvn_ffmpeg_result result = open_input();
    if (result == kvn_ffmpeg_code::ok) result = choose_streams();
    if (result == kvn_ffmpeg_code::ok && has_video()) result = open_video_decoder();
    if (result == kvn_ffmpeg_code::ok && has_audio()) open_audio_decoder();
    if (result == kvn_ffmpeg_code::ok && has_video()) {
        const AVCodecParameters* parameters = format_->streams[video_index_]->codecpar;
        try {
            // Two bytes for a pixel: 1920 x 1080 gives 4,147,200 bytes. Both sides are widened to
            // size_t before the multiplication, so the product is not formed in int.
            scratch_.reset(new std::uint8_t[static_cast<std::size_t>(parameters->width) *
                                            static_cast<std::size_t>(parameters->height) * 2]);
        } catch (const std::bad_alloc&) {
            // The exception ends here and becomes a result, so that running out of memory passes
            // through the same cleanup as the other failures.
            std::printf("bad alloc\n");
            result = kvn_ffmpeg_code::memory;
        }
    }
    if (result == kvn_ffmpeg_code::ok && has_audio()) result = open_resampler();
    if (result != kvn_ffmpeg_code::ok) {
        // A failed open leaves the core closed; the stream choice stays visible.
        const int video = video_index_;
        const int audio = audio_index_;
        scratch_.reset();
        // The libav functions that free here accept a null pointer and set the pointer to null, so
        // this cleanup fits whichever step failed.
        avcodec_free_context(&video_codec_);
        avcodec_free_context(&audio_codec_);
        avformat_close_input(&format_);
        reset();
        // The indices were saved before reset() and go back after it; in the other order reset()
        // could overwrite them.
        video_index_ = video;
        audio_index_ = audio;
        return result;
    }
    if (!first_video_known_) {
        first_video_ms_ = 0;
        // -1 means that no frame has been decoded yet. measure_first_decode() loops while it
        // stands, and decode_first_times() tests for it too.
        first_decoded_video_ms_ = -1;
    }
    if (!first_audio_known_) {
        first_audio_ms_ = 0;
        first_decoded_audio_ms_ = -1;
    }
    // Set last, once the streams are ready: ensure_duration(), read_packet_for() and
    // decode_video_packet() do no work while the flag is false.
    open_flag_ = true;
    return kvn_ffmpeg_code::ok;
}

// Opens the file and probes its streams. On a failure after the file was opened, format_ stays set
// and open_streams() closes it.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::open_input() {
    format_ = avformat_alloc_context();
    AVDictionary* options = nullptr;
    // Only local files: neither a media name nor a playlist-type file may
    // make the demultiplexer reach the network.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format_, file_name_.c_str(), nullptr, &options);
    // avformat_open_input() leaves the options it did not use in the dictionary, so it is freed on
    // success and on failure alike.
    av_dict_free(&options);
    if (opened < 0) return kvn_ffmpeg_code::file_open;  // avformat_open_input freed the context
    if (avformat_find_stream_info(format_, nullptr) < 0) return kvn_ffmpeg_code::format_unsupported;
    return kvn_ffmpeg_code::ok;
}

// Takes the first audio stream and the first video stream that is not an attached picture. An
// index that is already 0 or more is kept.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::choose_streams() {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // A cover picture is stored as a video stream too. With a cover as stream 0 and sound as
        // stream 1, video_index_ stays -1 and the file counts as sound without video.
        if (type == AVMEDIA_TYPE_VIDEO && video_index_ < 0 && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            video_index_ = static_cast<int>(i);
        if (type == AVMEDIA_TYPE_AUDIO && audio_index_ < 0) audio_index_ = static_cast<int>(i);
    }
    if (!has_video() && !has_audio()) return kvn_ffmpeg_code::no_video_stream;
    if (has_video()) {
        const AVCodecParameters* parameters = format_->streams[video_index_]->codecpar;
        // A size of zero is refused here, because open_streams() computes the size of scratch_
        // from these two values.
        if (parameters->width == 0 || parameters->height == 0) return kvn_ffmpeg_code::format_unsupported;
    }
    return kvn_ffmpeg_code::ok;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::open_video_decoder() {
    const AVCodecParameters* parameters = format_->streams[video_index_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    video_codec_ = avcodec_alloc_context3(codec);
    if (!video_codec_ || avcodec_parameters_to_context(video_codec_, parameters) < 0)
        return kvn_ffmpeg_code::codec_unsupported;
    // The context allocated above stays in video_codec_ on this path; open_streams() frees it.
    if (!codec) return kvn_ffmpeg_code::codec_unsupported;
    const long pixels = static_cast<long>(parameters->width) * parameters->height;
    // 1920 x 1080 is 2,073,600 pixels, below the limit, and gets 2 threads. 3840 x 2160 is
    // 8,294,400, which is not below it, and gets one thread per logical processor.
    video_codec_->thread_count = pixels < kvn_ffmpeg_large_frame_pixels ? 2 : kvn_ffmpeg_processor_count();
    // Frame threads are preferred and slice threads come second, as far as the codec supports
    // them. Frame threads delay the output by some frames, which is why decoding has to drain the
    // decoder at the end.
    if ((video_codec_->thread_type & FF_THREAD_FRAME) && (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS))
        video_codec_->thread_type = FF_THREAD_FRAME;
    else if ((video_codec_->thread_type & FF_THREAD_SLICE) && (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS))
        video_codec_->thread_type = FF_THREAD_SLICE;
    // Tells the decoder the unit of the packets' time stamps; it has to be set before
    // avcodec_open2().
    video_codec_->pkt_timebase = format_->streams[video_index_]->time_base;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "refcounted_frames", "1", 0);
    const int opened = avcodec_open2(video_codec_, codec, &options);
    av_dict_free(&options);
    return opened < 0 ? kvn_ffmpeg_code::codec_unsupported : kvn_ffmpeg_code::ok;
}

void kvn_ffmpeg_decoder_core::open_audio_decoder() {
    const AVCodecParameters* parameters = format_->streams[audio_index_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    audio_codec_ = avcodec_alloc_context3(codec);
    // The terms run from left to right and stop at the first that fails. The comma expression sets
    // the time base after the parameters are copied and before the decoder is opened.
    const bool usable = codec && audio_codec_ && avcodec_parameters_to_context(audio_codec_, parameters) >= 0 &&
                        (audio_codec_->pkt_timebase = format_->streams[audio_index_]->time_base,
                         avcodec_open2(audio_codec_, codec, nullptr) >= 0);
    // Sound that cannot be decoded leaves a file without sound; no failure.
    if (!usable) {
        avcodec_free_context(&audio_codec_);
        audio_index_ = -1;
    }
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::open_resampler() {
    // The default layout of the decoder's channel count on both sides:
    // channels are neither mixed down nor up.
    swr_free(&resampler_);
    // The rate is kept in resampler_rate_, so that the value the resampler was built with can be
    // looked up later.
    resampler_rate_ = kvn_audio_output_rate();
    AVChannelLayout layout;
    av_channel_layout_default(&layout, audio_codec_->ch_layout.nb_channels);
    const int made = swr_alloc_set_opts2(&resampler_, &layout, AV_SAMPLE_FMT_S16, resampler_rate_, &layout,
                                         audio_codec_->sample_fmt, audio_codec_->sample_rate, 0, nullptr);
    // The resampler holds its own copy of the layout, so the local one can be released before
    // swr_init().
    av_channel_layout_uninit(&layout);
    if (made < 0 || swr_init(resampler_) < 0) {
        // A resampler that cannot be made leaves the file without sound.
        swr_free(&resampler_);
        avcodec_free_context(&audio_codec_);
        audio_index_ = -1;
        // With video the file still opens, without sound. With neither stream left the open fails.
        if (!has_video()) return kvn_ffmpeg_code::no_video_stream;
    }
    return kvn_ffmpeg_code::ok;
}
