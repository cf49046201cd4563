// Life cycle and the plain queries of the decoding core.
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

#include <atomic>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
// Raised as the last step of the constructor and lowered as the last step of the destructor.
std::atomic<int> core_live_count{0};
}  // namespace

kvn_ffmpeg_decoder_core::kvn_ffmpeg_decoder_core(std::string file_name)
    : file_name_(std::move(file_name)),
      video_ring_(std::make_shared<PacketBuffer>()),
      audio_ring_(std::make_shared<PacketBuffer>()) {
    target_a_.frame = av_frame_alloc();
    target_b_.frame = av_frame_alloc();
    reset();
    ++core_live_count;
}

int kvn_ffmpeg_decoder_core::live_count() { return core_live_count.load(); }

// close() does nothing on a core that is not open, so the frames the constructor allocated are
// freed here; av_frame_free accepts a pointer that is already null.
kvn_ffmpeg_decoder_core::~kvn_ffmpeg_decoder_core() {
    close();
    av_frame_free(&target_a_.frame);
    av_frame_free(&target_b_.frame);
    av_frame_free(&current_frame_);
    --core_live_count;
}

// Puts the per-opening state back to its start, but leaves the codec contexts, the input and
// open_flag_ alone: close() frees those itself. The free calls used here accept null, so the
// constructor can run it too.
void kvn_ffmpeg_decoder_core::reset() {
    video_ring_->clear();
    audio_ring_->clear();
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    swr_free(&resampler_);
    av_frame_free(&last_frame_);
    video_index_ = -1;
    audio_index_ = -1;
    draining_ = false;
    video_clock_ms_ = 0;
    audio_clock_ms_ = 0;
    duration_ms_ = 0;
    time_stamp_seen_ = false;
    video_resend_ = false;
    audio_resend_ = false;
    measured_video_pending_ = false;
    measured_audio_pending_ = false;
    // Drops only the core's own reference; a caller that took get_audio_buffer() keeps its memory
    // alive.
    audio_buffer_.reset();
    audio_capacity_ = 0;
    audio_bytes_ = 0;
    // The clock starts again at 0, so a fill mark left from the last opening could match it and
    // converted_frame would answer with an old picture.
    for (conversion_target* target : {&target_a_, &target_b_}) {
        target->filled = false;
        target->fill_ms = 0;
    }
    duration_state_ = kvn_ffmpeg_code::not_initialized;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::open() {
    if (open_flag_) return kvn_ffmpeg_code::already_initialized;
    reset();
    first_video_known_ = false;
    first_audio_known_ = false;
    return open_streams();
}

// Frees the decoders and the input before reset() sets the stream indices to -1. The two target
// frames are only emptied, not freed, so that a later open() can convert into them again.
kvn_ffmpeg_result kvn_ffmpeg_decoder_core::close() {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    scratch_.reset();
    avcodec_free_context(&video_codec_);
    avcodec_free_context(&audio_codec_);
    avformat_close_input(&format_);
    av_frame_free(&current_frame_);
    av_frame_unref(target_a_.frame);
    av_frame_unref(target_b_.frame);
    reset();
    open_flag_ = false;
    return kvn_ffmpeg_code::ok;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::check_open() const {
    return open_flag_ ? kvn_ffmpeg_code::ok : kvn_ffmpeg_code::not_initialized;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::check_closed() const {
    return open_flag_ ? kvn_ffmpeg_code::already_initialized : kvn_ffmpeg_code::ok;
}

// The size stated by the stream's parameters, not the size of the last decoded frame, which may
// differ. The has_video() test also keeps the index -1 from reaching the streams array.
int kvn_ffmpeg_decoder_core::video_width() const {
    return open_flag_ && has_video() ? format_->streams[video_index_]->codecpar->width : 0;
}

int kvn_ffmpeg_decoder_core::video_height() const {
    return open_flag_ && has_video() ? format_->streams[video_index_]->codecpar->height : 0;
}

namespace {

// Both parts must be positive: av_q2d divides them, and a rate of 0 would make the divisions by
// the frame rate infinite.
bool kvn_ffmpeg_usable_rate(AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0) return false;
    return std::isfinite(av_q2d(rate));
}

}  // namespace

double kvn_ffmpeg_decoder_core::frame_rate() const {
    if (!open_flag_ || !has_video()) return -1.0;
    const AVStream* stream = format_->streams[video_index_];
    if (kvn_ffmpeg_usable_rate(stream->r_frame_rate)) return av_q2d(stream->r_frame_rate);
    if (kvn_ffmpeg_usable_rate(stream->avg_frame_rate)) return av_q2d(stream->avg_frame_rate);
    return 30.0;
}

std::int64_t kvn_ffmpeg_decoder_core::current_ms() const {
    if (has_video()) return video_clock_ms_;
    if (has_audio()) return audio_clock_ms_;
    return 0;
}

double kvn_ffmpeg_decoder_core::position_seconds() const {
    return has_video() ? video_position_seconds() : audio_position_seconds();
}

// Measured from the first decoded frame, not from zero: with a clock of 1040 ms and a first frame
// at 40 ms the position is 1.0 second.
double kvn_ffmpeg_decoder_core::video_position_seconds() const {
    return static_cast<double>(video_clock_ms_ - first_decoded_video_ms_) / 1000.0;
}

double kvn_ffmpeg_decoder_core::audio_position_seconds() const {
    return static_cast<double>(audio_clock_ms_ - first_decoded_audio_ms_) / 1000.0;
}

double kvn_ffmpeg_decoder_core::frame_end_seconds() const { return position_seconds() + 1.0 / frame_rate(); }

// Rounds to the nearest frame, which makes up for the cut in ms_from_frames. At 30 frames per
// second frame 1 becomes 33 ms, and 33 ms gives 0.99 + 0.5 = 1.49, so frame 1 again. Results below
// zero become 0.
std::uint64_t kvn_ffmpeg_decoder_core::frames_from_ms(std::int64_t ms) const {
    const double frames = std::floor(static_cast<double>(ms) / 1000.0 * frame_rate() + 0.5);
    return frames > 0 ? static_cast<std::uint64_t>(frames) : 0;
}

std::int64_t kvn_ffmpeg_decoder_core::ms_from_frames(std::uint64_t frames) const {
    return static_cast<std::int64_t>(static_cast<double>(frames) / frame_rate() * 1000.0);
}

// The rate the decoder works at, before resampling; the bytes of get_audio_data() are at the
// output rate instead.
int kvn_ffmpeg_decoder_core::audio_sample_rate() const {
    return has_audio() && audio_codec_ ? audio_codec_->sample_rate : 0;
}

int kvn_ffmpeg_decoder_core::audio_channels() const {
    return has_audio() && audio_codec_ ? audio_codec_->ch_layout.nb_channels : 0;
}

// A stream that states no bit rate gets the rate of the whole file, sound included: 0 for the
// stream and 5000000 for the file answers 5000.
std::int64_t kvn_ffmpeg_decoder_core::video_bitrate_kbps() const {
    if (!open_flag_ || !has_video()) return 0;
    const std::int64_t rate = format_->streams[video_index_]->codecpar->bit_rate;
    return (rate > 0 ? rate : format_->bit_rate) / 1000;
}

std::int64_t kvn_ffmpeg_decoder_core::audio_bitrate_kbps() const {
    if (!open_flag_ || !has_audio()) return 0;
    return format_->streams[audio_index_]->codecpar->bit_rate / 1000;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::set_audio_compensation(int sample_delta, int distance) {
    if (!open_flag_) return kvn_ffmpeg_code::not_initialized;
    if (!resampler_) return kvn_ffmpeg_code::no_video_stream;
    return swr_set_compensation(resampler_, sample_delta, distance) < 0 ? kvn_ffmpeg_code::incorrect_arguments
                                                                        : kvn_ffmpeg_code::ok;
}

// Leaves name as the caller set it when there is no video decoder.
void kvn_ffmpeg_decoder_core::get_video_codec_name(std::string& name) const {
    if (has_video() && video_codec_ && video_codec_->codec) name = video_codec_->codec->name;
}

void kvn_ffmpeg_decoder_core::get_audio_codec_name(std::string& name) const {
    if (has_audio() && audio_codec_ && audio_codec_->codec) name = audio_codec_->codec->name;
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::take_decoded_frame(AVFrame** frame) {
    *frame = last_frame_;
    // The frame now belongs to the caller; without this, reset() would free it a second time.
    last_frame_ = nullptr;
    return check_open();
}

kvn_ffmpeg_result kvn_ffmpeg_decoder_core::take_current_frame(AVFrame** frame, int* pixel_format) {
    *frame = current_frame_;
    // Until another current frame is set, converted_frame finds none and answers null.
    current_frame_ = nullptr;
    if (pixel_format) *pixel_format = video_codec_ ? video_codec_->pix_fmt : -1;
    return check_open();
}
