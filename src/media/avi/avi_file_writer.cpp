/*
 * Writes 24-bit bottom-up frames into an AVI file through FFmpeg, either as they come or encoded
 * as Motion JPEG or FFV1. Opening runs in a fixed order: container and file, stream, the user's
 * choice of codec, encoder, header. Each frame then goes straight to the muxer or through the
 * converter and encoder, stamped with its index. Closing flushes the encoder, writes the trailer
 * and frees everything. An open that fails halfway leaves its objects in place until the next
 * open, close or the destructor releases them.
 */
#include "media/avi/avi_file_writer.h"

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

const char* const stream_failed_text = "AVI Stream creation failed. Check Bitmap info.";
const char* const compressed_failed_text = "AVI Compressed Stream creation failed.";
const char* const format_failed_text = "AVI Compressed Stream format setting failed.";

// The detail appended to a failed file creation.
const char* open_detail(int code) {
    if (code == AVERROR(ENOMEM)) return "The file could not be opened because of insufficient memory.";
    if (code == AVERROR(ENOENT) || code == AVERROR(EACCES) || code == AVERROR(EISDIR) || code == AVERROR(ENOTDIR) ||
        code == AVERROR(EROFS) || code == AVERROR(ENOSPC) || code == AVERROR(EPERM))
        return "A disk error occurred while opening the file.";
    return "";
}

// The detail appended to a failed encoder.
const char* encoder_detail(int code) {
    if (code == AVERROR(ENOMEM)) return " There is not enough memory to complete the operation.";
    if (code == AVERROR_ENCODER_NOT_FOUND) return " A suitable compressor cannot be found.";
    return "Compression is not supported for this type of data. This error might be returned if you try to compress "
           "data that is not audio or video.";
}

// open_encoder deals with uncompressed before it looks up an encoder, so it calls this for the
// other two.
AVCodecID codec_id(avi_codec codec) {
    switch (codec) {
        case avi_codec::motion_jpeg: return AV_CODEC_ID_MJPEG;
        case avi_codec::ffv1: return AV_CODEC_ID_FFV1;
        case avi_codec::uncompressed: break;
    }
    return AV_CODEC_ID_RAWVIDEO;
}

// Motion JPEG as full-range 4:2:0 (what players expect of it); FFV1 in the
// pixel format nearest to the 24-bit input that it takes.
AVPixelFormat encoder_pixel_format(const AVCodec& codec, avi_codec kind) {
    if (kind == avi_codec::motion_jpeg) return AV_PIX_FMT_YUV420P;
    // An encoder without a format list gets BGR24, the layout of the input itself.
    if (!codec.pix_fmts) return AV_PIX_FMT_BGR24;
    return avcodec_find_best_pix_fmt_of_list(codec.pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
}

std::string error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Only stores the settings; no file is touched, and the rate and format are checked when
// create_stream runs.
avi_file_writer::avi_file_writer(const std::string& name, const avi_bitmap_info& info, int rate)
    : frame_rate(rate), format_(info) {
    set_file_name(name);
}

// The result of close is dropped here. A caller that must know whether the trailer was written has
// to call close itself.
avi_file_writer::~avi_file_writer() { close(); }

void avi_file_writer::set_file_name(const std::string& name) {
    if (&name != &file_name_) file_name_ = name;
    ensure_avi_extension();
}

void avi_file_writer::ensure_avi_extension() {
    if (file_name_.find("avi") == std::string::npos) file_name_ += ".avi";
}

// Stores the text for the user and hands the code back, so that a caller can fail in a single
// return statement.
int avi_file_writer::fail(int code, const std::string& text) {
    last_error_ = text;
    return code;
}

int avi_file_writer::open(avi_compression_chooser& chooser) {
    close();
    last_error_ = "Ok";
    if (const int r = open_file(); r != 0) return r;
    if (const int r = create_stream(); r != 0) return r;
    const std::optional<avi_codec> chosen = chooser.choose_compression();
    // Cancelling is not an error: the result is 1, while FFmpeg's error codes are negative, and
    // last_error_ stays "Ok". No header has been written, so close will skip the trailer.
    if (!chosen) return 1;
    if (const int r = open_encoder(*chosen); r != 0) return r;
    if (const int r = write_header(); r != 0) return r;
    frame_index_ = 0;
    return 0;
}

int avi_file_writer::open_file() {
    const std::string failed = "AVI Engine failed to initialize. Check filename " + file_name_ + ".";
    // Naming the "avi" format makes the muxer independent of the file's extension.
    int r = avformat_alloc_output_context2(&file_, nullptr, "avi", file_name_.c_str());
    if (r < 0 || !file_) return fail(r < 0 ? r : AVERROR(ENOMEM), failed);
    r = avio_open(&file_->pb, file_name_.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail(r, failed + open_detail(r));
    return 0;
}

int avi_file_writer::create_stream() {
    const std::int64_t row = avi_bitmap_info::row_bytes_24(format_.width);
    // The frame must hold at least all padded rows, since encode_frame reads that many bytes. At 5
    // x 4 a row of 15 bytes is padded to 16, so an image_size below 64 is refused. The product is
    // formed in 64 bits to keep large sizes from overflowing.
    if (frame_rate < 1 || format_.width <= 0 || format_.height <= 0 || format_.bit_count != 24 ||
        format_.compression != 0 || std::int64_t{format_.image_size} < row * format_.height)
        return fail(AVERROR(EINVAL), stream_failed_text);
    stream_ = avformat_new_stream(file_, nullptr);
    if (!stream_) return fail(AVERROR(ENOMEM), stream_failed_text);
    // One tick is one frame, so a frame's index serves directly as its timestamp.
    stream_->time_base = AVRational{1, frame_rate};
    stream_->avg_frame_rate = AVRational{frame_rate, 1};
    return 0;
}

int avi_file_writer::open_encoder(avi_codec codec) {
    codec_ = codec;
    AVCodecParameters* parameters = stream_->codecpar;
    if (codec == avi_codec::uncompressed) {
        // The frames are stored as they come: bottom-up rows of B, G, R.
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->format = AV_PIX_FMT_BGR24;
        parameters->width = format_.width;
        parameters->height = format_.height;
        parameters->bits_per_coded_sample = 24;
        static const char bottom_up[] = "BottomUp";
        // The stream parameters own this block and FFmpeg frees it, so it has to come from
        // FFmpeg's allocator, with zeroed padding behind the data.
        parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(sizeof bottom_up + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters->extradata)
            return fail(AVERROR(ENOMEM), std::string(compressed_failed_text) + encoder_detail(AVERROR(ENOMEM)));
        std::memcpy(parameters->extradata, bottom_up, sizeof bottom_up);
        // The size counts the terminating zero, 9 bytes in all; the muxer looks for the marker in
        // that form to store the rows as bottom-up.
        parameters->extradata_size = sizeof bottom_up;
        return 0;
    }
    const AVCodec* encoder = avcodec_find_encoder(codec_id(codec));
    if (!encoder)
        return fail(AVERROR_ENCODER_NOT_FOUND,
                    compressed_failed_text + std::string(encoder_detail(AVERROR_ENCODER_NOT_FOUND)));
    encoder_ = avcodec_alloc_context3(encoder);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    // Checked together: whichever of the three was allocated stays in its member and is freed by
    // release.
    if (!encoder_ || !picture_ || !packet_)
        return fail(AVERROR(ENOMEM), compressed_failed_text + std::string(encoder_detail(AVERROR(ENOMEM))));
    encoder_->width = format_.width;
    encoder_->height = format_.height;
    encoder_->time_base = AVRational{1, frame_rate};
    encoder_->framerate = AVRational{frame_rate, 1};
    // Each picture is coded on its own, which is why write_packets can mark its packets as key
    // frames.
    encoder_->gop_size = 1;
    encoder_->pix_fmt = encoder_pixel_format(*encoder, codec);
    if (codec == avi_codec::motion_jpeg) {
        encoder_->color_range = AVCOL_RANGE_JPEG;
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        // Constant quality instead of a bit rate: a quantiser of 3 in lambda units, 118 * 3 = 354.
        // It takes effect through the QSCALE flag set above.
        encoder_->global_quality = FF_QP2LAMBDA * 3;
    }
    // Has to be set before avcodec_open2, which decides where the encoder puts its headers.
    if (file_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(encoder_, encoder, nullptr);
    if (r < 0) return fail(r, compressed_failed_text + std::string(encoder_detail(r)));
    // Copied after opening, because the encoder may fill in its extradata only then.
    r = avcodec_parameters_from_context(stream_->codecpar, encoder_);
    if (r < 0) return fail(r, compressed_failed_text + std::string(encoder_detail(r)));
    picture_->format = encoder_->pix_fmt;
    picture_->width = format_.width;
    picture_->height = format_.height;
    // Needs the format, width and height set above to work out the size of the planes.
    r = av_frame_get_buffer(picture_, 0);
    if (r < 0) return fail(r, compressed_failed_text + std::string(encoder_detail(r)));
    // Input and output have the same dimensions, so this converts the pixel format without
    // resizing the picture.
    converter_ = sws_getContext(format_.width, format_.height, AV_PIX_FMT_BGR24, format_.width, format_.height,
                                encoder_->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!converter_)
        return fail(AVERROR(ENOMEM), compressed_failed_text + std::string(encoder_detail(AVERROR(ENOMEM))));
    if (encoder_->color_range == AVCOL_RANGE_JPEG) {
        // Full-range YUV, as JPEG pictures are.
        const int* table = sws_getCoefficients(SWS_CS_ITU601);
        // Both ranges are set to 1, full range. Brightness 0 and 1 << 16 for contrast and
        // saturation, which is 1.0 in 16.16 fixed point, leave the colours unchanged.
        sws_setColorspaceDetails(converter_, table, 1, table, 1, 0, 1 << 16, 1 << 16);
    }
    return 0;
}

int avi_file_writer::write_header() {
    const int r = avformat_write_header(file_, nullptr);
    if (r < 0) return fail(r, format_failed_text);
    // From here on frames are accepted and close owes the file a trailer.
    header_written_ = true;
    return 0;
}

int avi_file_writer::write_frame(const std::uint8_t* frame) {
    // Advances even when the write fails, so later frames keep their place in time.
    const int index = frame_index_++;
    if (!header_written_ || !frame) return fail(AVERROR(EINVAL), "AVI frame write failed: the file is not open.");
    int r = 0;
    if (codec_ == avi_codec::uncompressed) {
        AVPacket* packet = av_packet_alloc();
        if (!packet) return fail(AVERROR(ENOMEM), "AVI frame write failed: " + error_text(AVERROR(ENOMEM)));
        // The packet borrows the caller's memory without owning it, so freeing the packet leaves
        // the frame alone. The frame must stay valid until this call returns.
        packet->data = const_cast<std::uint8_t*>(frame);
        packet->size = static_cast<int>(format_.image_size);
        packet->pts = packet->dts = index;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->stream_index = stream_->index;
        // The muxer may replace the stream's time base when it writes the header, so the index is
        // converted from frame ticks to whatever holds now.
        av_packet_rescale_ts(packet, AVRational{1, frame_rate}, stream_->time_base);
        r = av_write_frame(file_, packet);
        av_packet_free(&packet);
    } else {
        r = encode_frame(frame, index);
    }
    // Output is buffered, and a failed disk write can show up in the I/O context although the
    // muxer reported success.
    if (r >= 0 && file_->pb->error < 0) r = file_->pb->error;
    if (r < 0) return fail(r, "AVI frame write failed: " + error_text(r));
    return 0;
}

int avi_file_writer::encode_frame(const std::uint8_t* frame, int index) {
    // The encoder may still hold a reference to the previous picture's buffer; in that case this
    // gives the frame a buffer of its own before it is overwritten.
    int r = av_frame_make_writable(picture_);
    if (r < 0) return r;
    // Bottom-up rows: start at the last row and step backwards.
    const int row = static_cast<int>(avi_bitmap_info::row_bytes_24(format_.width));
    // With 4 rows of 16 bytes the source starts at byte 48 and the stride is -16, so the rows at
    // 48, 32, 16 and 0 are read and the picture comes out top-down.
    const std::uint8_t* source[1] = {frame + static_cast<std::ptrdiff_t>(format_.height - 1) * row};
    const int stride[1] = {-row};
    sws_scale(converter_, source, stride, 0, format_.height, picture_->data, picture_->linesize);
    picture_->pts = index;
    r = avcodec_send_frame(encoder_, picture_);
    if (r < 0) return r;
    return write_packets();
}

int avi_file_writer::write_packets() {
    for (;;) {
        int r = avcodec_receive_packet(encoder_, packet_);
        // Both are normal ends: EAGAIN means the encoder wants another frame first, EOF that it
        // has been flushed completely.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        packet_->flags |= AV_PKT_FLAG_KEY;
        packet_->stream_index = stream_->index;
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        r = av_write_frame(file_, packet_);
        // Released before the result is tested, so a failed write does not keep the packet's data.
        av_packet_unref(packet_);
        if (r < 0) return r;
    }
}

int avi_file_writer::close() {
    int result = 0;
    if (header_written_) {
        // A null frame tells the encoder that no more input follows; the packets it still holds
        // must be written ahead of the trailer.
        if (encoder_ && avcodec_send_frame(encoder_, nullptr) >= 0) write_packets();
        result = av_write_trailer(file_);
        header_written_ = false;
    }
    if (file_ && file_->pb) {
        // avformat_free_context does not close the file, so this has to happen before release. The
        // first failure is the one returned: an error here does not replace one from the trailer.
        const int r = avio_closep(&file_->pb);
        if (result == 0 && r < 0) result = r;
    }
    release();
    return result;
}

// Works from any stage of a partial open, since these FFmpeg calls accept null and the members are
// reset for the next open. The stream belongs to the format context, so its pointer is only
// cleared.
void avi_file_writer::release() {
    sws_freeContext(converter_);
    converter_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&encoder_);
    if (file_) avformat_free_context(file_);
    file_ = nullptr;
    stream_ = nullptr;
}
