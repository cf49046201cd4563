// avi_file_writer: writes equally sized video frames into an AVI file
// through libavformat's "avi" muxer, every frame one key frame, the rate
// written as frame_rate over a scale of 1. The frames handed in are of
// `format`: 24-bit pixels (B, G, R), rows bottom-up, each row padded to a
// multiple of 4 bytes. The compression is asked of a chooser when the file
// is opened: uncompressed frames are stored as they come, Motion JPEG and
// FFV1 are encoded from them.
//
// Results follow the file format's library: 0 success, 1 cancelled by the
// user, a negative code on failure; last_error() describes every result
// other than 0 with the texts the program shows ("Ok" after a successful
// open).
//
// Threads: no lock of its own; the owner serialises every call.
#pragma once
#include <cstdint>
#include <string>

#include "media/avi/avi_bitmap_info.h"
#include "media/avi/avi_compression_chooser.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

class avi_file_writer {
public:
    avi_file_writer() = default;
    avi_file_writer(const std::string& name, const avi_bitmap_info& info, int rate);
    // Closes what is still open (the file keeps what was written).
    ~avi_file_writer();
    avi_file_writer(const avi_file_writer&) = delete;
    avi_file_writer& operator=(const avi_file_writer&) = delete;

    // Frames a second, written as the stream's rate over a scale of 1.
    int frame_rate = 30;

    // The new file name, with ".avi" appended when "avi" occurs nowhere in
    // it (case-sensitive).
    void set_file_name(const std::string& name);
    const std::string& file_name() const { return file_name_; }
    void set_format(const avi_bitmap_info& info) { format_ = info; }
    const avi_bitmap_info& format() const { return format_; }

    // Creates the file, its stream and the encoder the chooser picks and
    // writes the file's header.
    int open(avi_compression_chooser& chooser);
    // Writes one frame of format().image_size bytes at frame_index(); the
    // index advances whatever the result.
    int write_frame(const std::uint8_t* frame);
    // Writes the index and closes the file; 0, or the negative code of a
    // failed index or close (the file is closed anyway).
    int close();

    bool is_open() const { return header_written_; }
    int frame_index() const { return frame_index_; }
    const std::string& last_error() const { return last_error_; }
    avi_codec codec() const { return codec_; }

private:
    int fail(int code, const std::string& text);
    int open_file();
    int create_stream();
    int open_encoder(avi_codec codec);
    int write_header();
    int encode_frame(const std::uint8_t* frame, int index);
    int write_packets();
    void ensure_avi_extension();
    void release();

    std::string file_name_ = "Untitled.avi";
    avi_bitmap_info format_;
    std::string last_error_;
    int frame_index_ = 0;
    avi_codec codec_ = avi_codec::uncompressed;

    AVFormatContext* file_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* converter_ = nullptr;
    bool header_written_ = false;
};
