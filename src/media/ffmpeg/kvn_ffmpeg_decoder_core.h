// kvn_ffmpeg_decoder_core: one media file read through FFmpeg. It opens the
// file (local files only: the input may reach no other protocol), picks one
// video and one audio stream, demultiplexes packets into two PacketBuffer
// rings, decodes video frames one at a time, decodes sound and resamples it
// to interleaved signed 16-bit at kvn_audio_output_rate (channels kept),
// keeps millisecond clocks for both streams, measures the duration and
// seeks. The conversions of its frames into BGR24, RGB24, BGRA and planar
// 4:2:0 layouts are members too (kvn_ffmpeg_decoder_core_convert.cpp).
//
// Every operation answers a kvn_ffmpeg_result code and never throws.
//
// Threads: the core has no lock. Its owner keeps reading, decoding and
// seeking from overlapping (the movie decoder seeks under the unpacker's
// decode lock); copy_frame_bgra and copy_yuv420_planes may run on another
// thread on frames already handed over, while the core stays open.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "media/ffmpeg/kvn_ffmpeg_packet_buffer.h"
#include "media/ffmpeg/kvn_ffmpeg_result.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

class kvn_ffmpeg_decoder_core {
public:
    explicit kvn_ffmpeg_decoder_core(std::string file_name);
    ~kvn_ffmpeg_decoder_core();
    kvn_ffmpeg_decoder_core(const kvn_ffmpeg_decoder_core&) = delete;
    kvn_ffmpeg_decoder_core& operator=(const kvn_ffmpeg_decoder_core&) = delete;

    // Cores alive in the process (any thread).
    static int live_count();

    kvn_ffmpeg_result open();
    kvn_ffmpeg_result close();
    kvn_ffmpeg_result check_open() const;
    kvn_ffmpeg_result check_closed() const;

    kvn_ffmpeg_result decode_next_video();
    kvn_ffmpeg_result decode_next_audio();
    // Reads one packet of either stream into its ring, clocks untouched.
    kvn_ffmpeg_result read_one_packet();

    kvn_ffmpeg_result seek_ms(std::int64_t target_ms);
    kvn_ffmpeg_result seek_seconds(double seconds);
    kvn_ffmpeg_result seek_frame(std::uint64_t frame);
    kvn_ffmpeg_result seek_video_ms(std::int64_t target_ms);
    kvn_ffmpeg_result step_back();
    kvn_ffmpeg_result seek_forward(std::int64_t target_ms);
    kvn_ffmpeg_result seek_accurate(std::int64_t target_ms);
    kvn_ffmpeg_result seek_audio_forward(std::int64_t target_ms);

    bool has_video() const { return video_index_ >= 0; }
    bool has_audio() const { return audio_index_ >= 0; }
    int video_width() const;
    int video_height() const;
    // The stream's real rate, else its average rate, else 30; -1 when closed.
    double frame_rate() const;
    std::int64_t duration_ms() const { return duration_ms_; }
    double duration_seconds() const { return static_cast<double>(duration_ms_) / 1000.0; }
    // The measurement's state: 11 before, 0 after, 2 for an empty file
    // without a stated length, or the failure of the first decode.
    kvn_ffmpeg_result duration_state() const { return duration_state_; }
    std::int64_t current_ms() const;
    double position_seconds() const;
    double video_position_seconds() const;
    double audio_position_seconds() const;
    double first_video_seconds() const { return static_cast<double>(first_decoded_video_ms_) / 1000.0; }
    double first_audio_seconds() const { return static_cast<double>(first_decoded_audio_ms_) / 1000.0; }
    double frame_end_seconds() const;
    std::uint64_t frames_from_ms(std::int64_t ms) const;
    std::int64_t ms_from_frames(std::uint64_t frames) const;
    std::uint64_t current_frame_number() const { return frames_from_ms(video_clock_ms_); }
    int audio_sample_rate() const;
    int audio_channels() const;
    std::int64_t video_bitrate_kbps() const;
    std::int64_t audio_bitrate_kbps() const;
    kvn_ffmpeg_result set_audio_compensation(int sample_delta, int distance);

    AVCodecContext* get_video_codec_context() const { return has_video() ? video_codec_ : nullptr; }
    AVCodecContext* get_audio_codec_context() const { return has_audio() ? audio_codec_ : nullptr; }
    void get_video_codec_name(std::string& name) const;
    void get_audio_codec_name(std::string& name) const;

    // Hands over the last received frame (the caller frees it); *frame is
    // null when there is none. 11 when closed; the frame is handed over either way.
    kvn_ffmpeg_result take_decoded_frame(AVFrame** frame);
    // Hands over the current frame reference and, when asked, the decoder's
    // pixel format.
    kvn_ffmpeg_result take_current_frame(AVFrame** frame, int* pixel_format = nullptr);
    const std::uint8_t* get_audio_data() const { return audio_buffer_.get(); }
    std::shared_ptr<std::uint8_t[]> get_audio_buffer() const { return audio_buffer_; }
    std::int32_t get_audio_bytes() const { return audio_bytes_; }
    const std::string& get_file_name() const { return file_name_; }

    // Conversions of the decoded frames.
    int convert_frame(AVFrame* destination, int destination_format, const AVFrame* source, int source_format, int width,
                      int height);
    const std::uint8_t* get_video_frame(int* stride);
    const std::uint8_t* get_video_frame_rgb(int* stride);
    const std::uint8_t* get_video_frame_bgra();
    // The frame as packed BGRA rows of the stream's width into a buffer of
    // stream width x height x 4 bytes; a smaller frame fills its own part.
    void copy_frame_bgra(const AVFrame* frame, std::uint8_t* destination);

private:
    struct conversion_target {
        AVFrame* frame = nullptr;
        std::int64_t fill_ms = 0;
        bool filled = false;
    };

    void reset();
    kvn_ffmpeg_result open_streams();
    kvn_ffmpeg_result open_input();
    kvn_ffmpeg_result choose_streams();
    kvn_ffmpeg_result open_video_decoder();
    void open_audio_decoder();
    kvn_ffmpeg_result open_resampler();

    kvn_ffmpeg_result read_packet_for(bool video);
    kvn_ffmpeg_result fill_ring(const PacketBuffer& ring);
    void update_video_clock(const AVPacket& packet);
    void update_audio_clock(const AVPacket& packet);
    std::int64_t stream_ms(int stream_index, std::int64_t stamp, std::int64_t first_ms) const;
    void ensure_duration();
    void measure_first_decode();
    void read_to_end_for_duration();

    kvn_ffmpeg_result decode_video_step();
    kvn_ffmpeg_result decode_video_packet();
    kvn_ffmpeg_result receive_video_frame();
    kvn_ffmpeg_result decode_audio_packet();
    std::int32_t resample_frames(AVFrame** frames, int frame_count, std::size_t input_bytes);
    void reserve_audio_buffer(std::size_t input_bytes);

    bool times_match(std::int64_t a, std::int64_t b) const;
    kvn_ffmpeg_result decode_first_times();
    void seek_input(std::int64_t demuxer_target_ms);
    void rewind_input();
    kvn_ffmpeg_result catch_up_audio();
    kvn_ffmpeg_result seek_audio_to(std::int64_t target_ms);
    kvn_ffmpeg_result land_at_or_before(std::int64_t target_ms, std::int64_t demuxer_target, kvn_ffmpeg_result landed);

    const std::uint8_t* converted_frame(conversion_target& target, int format, int* stride);
    int convert_clamped(AVFrame* destination, const AVFrame* source);

    std::string file_name_;
    AVFormatContext* format_ = nullptr;
    int video_index_ = -1;
    int audio_index_ = -1;
    AVCodecContext* video_codec_ = nullptr;
    AVCodecContext* audio_codec_ = nullptr;
    bool open_flag_ = false;
    bool draining_ = false;

    std::shared_ptr<PacketBuffer> video_ring_;
    std::shared_ptr<PacketBuffer> audio_ring_;

    AVFrame* current_frame_ = nullptr;
    AVFrame* last_frame_ = nullptr;

    SwsContext* scaler_ = nullptr;
    conversion_target target_a_;
    conversion_target target_b_;
    SwrContext* resampler_ = nullptr;
    int resampler_rate_ = 0;  // the output rate the resampler was made for

    std::shared_ptr<std::uint8_t[]> audio_buffer_;
    std::int32_t audio_capacity_ = 0;
    std::int32_t audio_bytes_ = 0;
    std::unique_ptr<std::uint8_t[]> scratch_;

    std::int64_t video_clock_ms_ = 0;
    std::int64_t first_video_ms_ = 0;
    bool first_video_known_ = false;
    std::int64_t first_decoded_video_ms_ = -1;
    std::int64_t audio_clock_ms_ = 0;
    std::int64_t first_audio_ms_ = 0;
    bool first_audio_known_ = false;
    std::int64_t first_decoded_audio_ms_ = -1;
    std::int64_t duration_ms_ = 0;
    bool time_stamp_seen_ = false;
    // The duration's measurement decoded the first frame (or sound) inside
    // the caller's first decode: that decode delivers it instead of the next.
    bool measured_video_pending_ = false;
    // The front packet of a ring was refused (EAGAIN) and is read again as
    // the next to send: its time was counted already.
    bool video_resend_ = false;
    bool audio_resend_ = false;
    bool measured_audio_pending_ = false;
    bool audio_stamps_broken_ = false;
    kvn_ffmpeg_result duration_state_ = kvn_ffmpeg_code::generic;
};

// Copies the three planes of a planar 4:2:0 frame into gapless planes of
// width x height and (width / 2) x (height / 2) bytes; each plane uses its
// own stride, and a smaller frame fills only its own part.
void copy_yuv420_planes(const AVFrame* frame, int width, int height, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v);
