// Conversions of decoded frames into the layouts the program uploads:
// packed BGR24 / RGB24 (thumbnails), packed BGRA and planar 4:2:0 (the
// movie decoder threads). One scaler per core follows the source's format
// and size, and the matrix and range of its YCbCr samples. Copies use the frame's own size clamped to the destination,
// so a stream whose frame size changes mid-way never overruns a buffer.
#include <algorithm>
#include <cstring>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_yuv_colours.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Counts components, not planes, so NV12 with its two planes qualifies. Grey formats have fewer
// than three components and keep the scaler's own settings.
bool convert_is_yuv(int format) {
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return description && description->nb_components >= 3 && (description->flags & AV_PIX_FMT_FLAG_RGB) == 0;
}

// Sets the scaler to read YCbCr samples in these colours (RGB comes out
// full range); the scaler's tables are made again only when they change.
// Negative when the scaler refuses.
int convert_follow_colours(SwsContext* scaler, const kvn_yuv_colours& colours) {
    const int* wanted = sws_getCoefficients(colours.scaler_matrix());
    const int wanted_range = colours.full_range() ? 1 : 0;
    int* matrix = nullptr;
    int range = 0;
    int* destination_matrix = nullptr;
    int destination_range = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    // The set call below takes all settings at once, so the present ones are read first and those
    // of the destination, brightness, contrast and saturation are handed back as found.
    if (sws_getColorspaceDetails(scaler, &matrix, &range, &destination_matrix, &destination_range, &brightness,
                                 &contrast, &saturation) < 0)
        return -1;
    if (range == wanted_range && matrix && std::equal(wanted, wanted + 4, matrix)) return 0;
    return sws_setColorspaceDetails(scaler, wanted, wanted_range, destination_matrix, destination_range, brightness,
                                    contrast, saturation);
}

}  // namespace

// Changes the pixel format only; the picture keeps its size. Equal formats answer 0 and leave
// destination untouched, so a caller must use or copy such a frame itself, as converted_frame and
// copy_frame_bgra do.
int kvn_ffmpeg_decoder_core::convert_frame(AVFrame* destination, int destination_format, const AVFrame* source,
                                           int source_format, int width, int height) {
    if (destination_format == source_format) return 0;
    // The call keeps the old context when sizes and formats still match, and otherwise frees it
    // and makes another, so its answer must replace scaler_.
    scaler_ =
        sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(source_format), width, height,
                             static_cast<AVPixelFormat>(destination_format), SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return 1;
    // Checked for each frame, since a kept context may still hold the matrix and range of an
    // earlier frame with the same format and size.
    if (convert_is_yuv(source_format)) {
        const kvn_yuv_colours colours =
            kvn_yuv_colours::of_stream(source->colorspace, source->color_range, source_format, height);
        if (convert_follow_colours(scaler_, colours) < 0) return -1;
    }
    return sws_scale(scaler_, source->data, source->linesize, 0, height, destination->data, destination->linesize);
}

// Converts the area both frames share: a 640 x 360 source in a 1280 x 720 destination fills the
// top left 640 x 360 and leaves the rest as it was. Both frames need their size and format set
// beforehand.
int kvn_ffmpeg_decoder_core::convert_clamped(AVFrame* destination, const AVFrame* source) {
    const int width = std::min(source->width, destination->width);
    const int height = std::min(source->height, destination->height);
    if (width <= 0 || height <= 0) return -1;
    return convert_frame(destination, destination->format, source, source->format, width, height);
}

// Answers the current frame's pixels in the wanted format, converting at most once while the video
// clock stands still. A frame already in that format is handed out directly without a copy. The
// pixels remain the core's: converting into the target again or closing the core ends the use of
// the pointer.
const std::uint8_t* kvn_ffmpeg_decoder_core::converted_frame(conversion_target& target, int format, int* stride) {
    if (!open_flag_ || !current_frame_ || !video_codec_) return nullptr;
    // Both are compared because the frame at hand can differ from what the decoder context states
    // now.
    const bool own_format = video_codec_->pix_fmt == format && current_frame_->format == format;
    const AVFrame* answer = own_format ? current_frame_ : target.frame;
    if (!(target.filled && times_match(target.fill_ms, video_clock_ms_))) {
        if (!own_format) {
            // Must come before the fields are set: it releases the old buffer, which
            // av_frame_get_buffer does not do, and also clears format and size.
            av_frame_unref(target.frame);
            target.frame->format = format;
            // At least the stream's stated size, which callers read, even
            // when the decoder's frames have shrunk.
            target.frame->width = std::max(video_codec_->width, video_width());
            target.frame->height = std::max(video_codec_->height, video_height());
            if (av_frame_get_buffer(target.frame, 0) < 0) return nullptr;
            if (convert_clamped(target.frame, current_frame_) < 0) return nullptr;
        }
        // Marked only after the conversion succeeded, so a failed one is tried again at the next
        // call.
        target.fill_ms = video_clock_ms_;
        target.filled = true;
    }
    // FFmpeg may pad the rows, so the caller has to step by this and not by width times pixel
    // size.
    if (stride) *stride = answer->linesize[0];
    return answer->data[0];
}

const std::uint8_t* kvn_ffmpeg_decoder_core::get_video_frame(int* stride) {
    return converted_frame(target_a_, AV_PIX_FMT_BGR24, stride);
}

const std::uint8_t* kvn_ffmpeg_decoder_core::get_video_frame_rgb(int* stride) {
    return converted_frame(target_a_, AV_PIX_FMT_RGB24, stride);
}

const std::uint8_t* kvn_ffmpeg_decoder_core::get_video_frame_bgra() {
    const bool was_filled = target_b_.filled;
    int stride = 0;
    const std::uint8_t* pixels = converted_frame(target_b_, AV_PIX_FMT_BGRA, &stride);
    const int width = video_width();
    const int height = video_height();
    const int row = width * 4;
    // Rows move together in place once per conversion; the own frame of a
    // BGRA decoder is the decoder's and stays as it is.
    if (!pixels || was_filled || pixels != target_b_.frame->data[0] || stride <= row) return pixels;
    std::uint8_t* rows = target_b_.frame->data[0];
    // Row 0 is in place already. Going upwards is needed, as each row moves towards the start:
    // with a row of 5112 bytes and a stride of 5120, row 1 moves from 5120 to 5112 and ends at
    // 10224, before row 2 begins at 10240. Source and destination of one row overlap, hence
    // memmove.
    for (int i = 1; i < height; ++i)
        std::memmove(rows + static_cast<std::ptrdiff_t>(i) * row, rows + static_cast<std::ptrdiff_t>(i) * stride,
                     static_cast<std::size_t>(row));
    // A later call for the same picture then reads the packed stride and does not move the rows
    // again.
    target_b_.frame->linesize[0] = row;
    return pixels;
}

// Works on the frame passed in, not on the current one, and ignores the clock. When the conversion
// fails the destination stays unchanged.
void kvn_ffmpeg_decoder_core::copy_frame_bgra(const AVFrame* frame, std::uint8_t* destination) {
    if (!open_flag_ || !frame || !destination || !video_codec_) return;
    const int width = video_width();
    const int height = video_height();
    const AVFrame* source = frame;
    AVFrame* converted = nullptr;
    if (frame->format != AV_PIX_FMT_BGRA) {
        converted = av_frame_alloc();
        converted->format = AV_PIX_FMT_BGRA;
        // Limited to the smaller size, so that neither the frame nor the caller's buffer is
        // exceeded when the two differ.
        converted->width = std::min(width, frame->width);
        converted->height = std::min(height, frame->height);
        if (av_frame_get_buffer(converted, 32) < 0 || convert_clamped(converted, frame) < 0) {
            av_frame_free(&converted);
            return;
        }
        source = converted;
    }
    const int rows = std::min(height, source->height);
    const std::size_t row_bytes = static_cast<std::size_t>(std::min(width, source->width)) * 4;
    // Rows are laid out by the stream's width even when fewer bytes are copied: a 640 wide frame
    // in a 1280 wide stream writes 2560 bytes at every 5120.
    const std::size_t destination_row = static_cast<std::size_t>(width) * 4;
    for (int i = 0; i < rows; ++i)
        std::memcpy(destination + static_cast<std::size_t>(i) * destination_row,
                    source->data[0] + static_cast<std::ptrdiff_t>(i) * source->linesize[0], row_bytes);
    // Still null when the frame was BGRA already, which av_frame_free accepts; the caller's frame
    // is not freed.
    av_frame_free(&converted);
}

void copy_yuv420_planes(const AVFrame* frame, int width, int height, std::uint8_t* y, std::uint8_t* u,
                        std::uint8_t* v) {
    // A frame without three separate planes, such as NV12, is ignored and the buffers keep their
    // content.
    if (!frame || !frame->data[0] || !frame->data[1] || !frame->data[2]) return;
    // Halves are rounded down, as the buffers are laid out: a width of 1279 gives 639 chroma
    // columns, and the frame's last one is dropped.
    const int chroma_width = width / 2;
    const int chroma_height = height / 2;
    const int rows = std::min(height, frame->height);
    const int columns = std::min(width, frame->width);
    const int chroma_rows = std::min(chroma_height, frame->height / 2);
    const int chroma_columns = std::min(chroma_width, frame->width / 2);
    // With equal sizes and no padding each plane is one gapless block and moves in a single copy;
    // 1280 x 720 needs strides of 1280, 640 and 640.
    if (frame->width == width && frame->height == height && frame->linesize[0] == width &&
        frame->linesize[1] == chroma_width && frame->linesize[2] == chroma_width) {
        std::memcpy(y, frame->data[0], static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const std::size_t chroma = static_cast<std::size_t>(chroma_width) * static_cast<std::size_t>(chroma_height);
        std::memcpy(u, frame->data[1], chroma);
        std::memcpy(v, frame->data[2], chroma);
        return;
    }
    // Steps through the source by its stride and through the destination by its width, which drops
    // the padding. The signed offset also follows a negative linesize, which FFmpeg uses for
    // pictures stored bottom up.
    for (int i = 0; i < rows; ++i)
        std::memcpy(y + static_cast<std::size_t>(i) * width,
                    frame->data[0] + static_cast<std::ptrdiff_t>(i) * frame->linesize[0],
                    static_cast<std::size_t>(columns));
    // Both chroma planes have the same size here, but each may have its own stride, so each offset
    // uses its own linesize.
    for (int i = 0; i < chroma_rows; ++i) {
        std::memcpy(u + static_cast<std::size_t>(i) * chroma_width,
                    frame->data[1] + static_cast<std::ptrdiff_t>(i) * frame->linesize[1],
                    static_cast<std::size_t>(chroma_columns));
        std::memcpy(v + static_cast<std::size_t>(i) * chroma_width,
                    frame->data[2] + static_cast<std::ptrdiff_t>(i) * frame->linesize[2],
                    static_cast<std::size_t>(chroma_columns));
    }
}
