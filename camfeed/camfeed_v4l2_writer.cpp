/*
 * Sends frames to a video output device, turning the bottom-up picture over on the way. The
 * device's format is set from within write, when the first frame shows the size or a later one
 * changes it. rows_ is kept between calls so that its memory is reused.
 */
#include "camfeed_v4l2_writer.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

camfeed_v4l2_writer::camfeed_v4l2_writer(const std::string& device) : device_(device) {
    // Without O_CREAT, so a mistyped device name fails instead of making a plain file.
    descriptor_ = open(device.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor_ < 0) problem_ = "cannot open " + device + ": " + std::strerror(errno);
}

camfeed_v4l2_writer::~camfeed_v4l2_writer() {
    if (descriptor_ >= 0) close(descriptor_);
}

bool camfeed_v4l2_writer::set_format(int width, int height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = static_cast<__u32>(width);
    format.fmt.pix.height = static_cast<__u32>(height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_XBGR32;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // Four bytes a pixel with no padding: 640 x 480 gives 2560 bytes a row and 1,228,800 a frame.
    format.fmt.pix.bytesperline = static_cast<__u32>(width) * 4;
    format.fmt.pix.sizeimage = static_cast<__u32>(width) * static_cast<__u32>(height) * 4;
    format.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
    if (ioctl(descriptor_, VIDIOC_S_FMT, &format) != 0) {
        problem_ = device_ + " takes no " + std::to_string(width) + " x " + std::to_string(height) +
                   " 32-bit frames: " + std::strerror(errno);
        return false;
    }
    // Stored after the device accepts the format, so after a refusal the next frame of that size
    // tries again.
    width_ = width;
    height_ = height;
    return true;
}

bool camfeed_v4l2_writer::write(const std::uint8_t* frame, std::size_t bytes, int width, int height) {
    if (descriptor_ < 0 || width <= 0 || height <= 0) return false;
    if ((width != width_ || height != height_) && !set_format(width, height)) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rows_.assign(row * static_cast<std::size_t>(height), 0);
    // The block holds the bottom row first; the device takes the top row first.
    for (int y = 0; y < height; ++y) {
        // With 480 rows of 2560 bytes, y = 0 reads from offset 1,226,240, the last row of the
        // block. Rows beyond bytes are skipped and stay zero, so a short frame loses the top of
        // its picture.
        const std::size_t from = row * static_cast<std::size_t>(height - 1 - y);
        if (from + row <= bytes) std::memcpy(rows_.data() + row * static_cast<std::size_t>(y), frame + from, row);
    }
    // The frame goes out in a single call, and a partial write counts as a failure.
    const ssize_t written = ::write(descriptor_, rows_.data(), rows_.size());
    if (written != static_cast<ssize_t>(rows_.size())) {
        problem_ = "cannot write to " + device_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
