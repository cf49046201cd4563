/*
 * Drives a V4L2 capture node: format, rate and control calls go straight to the descriptor, while
 * frames arrive on a thread of their own. start maps and queues the buffers, switches the stream
 * on and launches the thread; stream then dequeues each filled buffer, hands it to the callback
 * and queues it again. stop undoes this in reverse once the thread has ended. The thread being
 * joinable is what counts as streaming, and the format and rate can't be set while it is.
 */
#include "platform/capture/kvn_v4l2_capture_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/capture/kvn_capture_card_name.h"

namespace {

constexpr unsigned v4l2_buffer_count = 4;
constexpr int v4l2_poll_timeout_ms = 50;

// Gives the error number itself, 0 for success, so callers can return it unchanged. A call
// interrupted by a signal is repeated and never reported.
int v4l2_ioctl(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}

kvn_capture_format v4l2_format_of(const v4l2_format& format, int fps) {
    return {format.fmt.pix.pixelformat, static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height),
            fps};
}

int v4l2_rate_of(int fd) {
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (v4l2_ioctl(fd, VIDIOC_G_PARM, &parameters) != 0) return 0;
    const v4l2_fract& frame_time = parameters.parm.capture.timeperframe;
    // The driver gives the time per frame, so the rate is its inverse, cut to a whole number: 1/30
    // gives 30, 1001/30000 gives 29. A zero numerator gives 0 instead of a division by zero.
    return frame_time.numerator ? static_cast<int>(frame_time.denominator / frame_time.numerator) : 0;
}

}  // namespace

kvn_v4l2_capture_device::kvn_v4l2_capture_device(int fd, std::string card) : fd_(fd), card_(std::move(card)) {}

kvn_v4l2_capture_device::~kvn_v4l2_capture_device() {
    // Must come before the close: the thread still uses the descriptor, and destroying a joinable
    // std::thread ends the program.
    stop();
    ::close(fd_);
}

kvn_capture_format kvn_v4l2_capture_device::current_format() const {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (v4l2_ioctl(fd_, VIDIOC_G_FMT, &format) != 0) return {};
    return v4l2_format_of(format, v4l2_rate_of(fd_));
}

std::vector<kvn_capture_format> kvn_v4l2_capture_device::formats() const {
    std::vector<kvn_capture_format> offered;
    const kvn_capture_format current = current_format();
    // The current format goes first; the loop below skips its pixel code so that it isn't listed
    // twice. The other codes are offered with the current size and rate, not with sizes asked of
    // the driver.
    if (kvn_fourcc_is_supported(current.fourcc)) offered.push_back(current);
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (v4l2_ioctl(fd_, VIDIOC_ENUM_FMT, &description) != 0) break;
        if (!kvn_fourcc_is_supported(description.pixelformat) || description.pixelformat == current.fourcc) continue;
        offered.push_back({description.pixelformat, current.width, current.height, current.fps});
    }
    return offered;
}

int kvn_v4l2_capture_device::set_format(std::uint32_t fourcc, int width, int height) {
    if (is_streaming()) return EBUSY;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Starts from the format in force, so the fields not set below keep the driver's values.
    if (const int error = v4l2_ioctl(fd_, VIDIOC_G_FMT, &format)) return error;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = static_cast<std::uint32_t>(width);
    format.fmt.pix.height = static_cast<std::uint32_t>(height);
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // V4L2 lets a driver adjust the request and still succeed, so 0 doesn't prove the exact size
    // was taken; current_format tells what is in force.
    return v4l2_ioctl(fd_, VIDIOC_S_FMT, &format);
}

int kvn_v4l2_capture_device::set_rate(int fps) {
    if (is_streaming()) return EBUSY;
    if (fps < 1) return EINVAL;
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe.numerator = 1;
    parameters.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(fps);
    return v4l2_ioctl(fd_, VIDIOC_S_PARM, &parameters);
}

std::vector<kvn_capture_control> kvn_v4l2_capture_device::controls() const {
    std::vector<kvn_capture_control> found;
    v4l2_queryctrl query{};
    // With this flag the driver answers with the next control above the given id and writes that
    // control's own id back. The flag therefore has to be added again after each round, and the
    // walk ends when the call fails.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (v4l2_ioctl(fd_, VIDIOC_QUERYCTRL, &query) == 0) {
        const bool usable = !(query.flags & V4L2_CTRL_FLAG_DISABLED) &&
                            (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN);
        if (usable) {
            v4l2_control value{};
            value.id = query.id;
            v4l2_ioctl(fd_, VIDIOC_G_CTRL, &value);
            // A step of 0 is reported as 1, so users of the step can divide by it.
            found.push_back({query.id,
                             kvn_capture_card_name(reinterpret_cast<const char*>(query.name), sizeof(query.name)),
                             query.minimum, query.maximum, query.step ? query.step : 1, value.value});
        }
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return found;
}

int kvn_v4l2_capture_device::set_control(std::uint32_t id, std::int32_t value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return v4l2_ioctl(fd_, VIDIOC_S_CTRL, &control);
}

// May return halfway with some buffers mapped; start then calls unmap_buffers to release them. The
// driver may change request.count, so the loop follows its answer and not the constant.
int kvn_v4l2_capture_device::map_buffers() {
    v4l2_requestbuffers request{};
    request.count = v4l2_buffer_count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = v4l2_ioctl(fd_, VIDIOC_REQBUFS, &request)) return error;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (const int error = v4l2_ioctl(fd_, VIDIOC_QUERYBUF, &buffer)) return error;
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) return errno;
        // Recorded before it is queued, so that a failing queue call still leaves the mapping
        // where unmap_buffers finds it.
        buffers_.push_back({start, buffer.length});
        if (const int error = v4l2_ioctl(fd_, VIDIOC_QBUF, &buffer)) return error;
    }
    return 0;
}

void kvn_v4l2_capture_device::unmap_buffers() {
    for (const mapped_buffer& buffer : buffers_) ::munmap(buffer.start, buffer.length);
    buffers_.clear();
    // The count stays 0, which asks the driver to free its buffers; the mappings are removed
    // first.
    v4l2_requestbuffers release{};
    release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    release.memory = V4L2_MEMORY_MMAP;
    v4l2_ioctl(fd_, VIDIOC_REQBUFS, &release);
}

int kvn_v4l2_capture_device::start(frame_callback callback) {
    if (is_streaming()) return 0;
    int error = map_buffers();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (error == 0) error = v4l2_ioctl(fd_, VIDIOC_STREAMON, &type);
    if (error != 0) {
        unmap_buffers();
        return error;
    }
    stopping_ = false;
    // The format is read here, before the thread runs, and holds for the whole run.
    thread_ = std::thread([this, callback = std::move(callback), format = current_format()]() mutable {
        stream(std::move(callback), format);
    });
    return 0;
}

// The order matters: the callback may be reading mapped memory, so the thread is joined before the
// stream is switched off and the buffers unmapped. Must not be called from the frame callback,
// since the thread would then join itself.
void kvn_v4l2_capture_device::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    v4l2_ioctl(fd_, VIDIOC_STREAMOFF, &type);
    unmap_buffers();
}

void kvn_v4l2_capture_device::stream(frame_callback callback, kvn_capture_format format) {
    const std::size_t expected = format.frame_bytes();
    while (!stopping_) {
        pollfd waiting{fd_, POLLIN, 0};
        // The time-out brings the loop back to stopping_ even when no frames come, so stop waits
        // about 50 ms at most for an idle device.
        if (::poll(&waiting, 1, v4l2_poll_timeout_ms) <= 0) continue;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        const int error = v4l2_ioctl(fd_, VIDIOC_DQBUF, &buffer);
        if (error == EAGAIN) continue;
        if (error != 0) break;
        // With 1000 bytes expected, a buffer of 4096 holding 1200 is delivered as 1000 bytes, and
        // one holding 900 is counted as dropped. An expected size of 0 drops every frame.
        const bool fits = buffer.index < buffers_.size() && expected != 0 && buffer.bytesused >= expected &&
                          buffer.bytesused <= buffers_[buffer.index].length;
        if (fits)
            callback(static_cast<const std::uint8_t*>(buffers_[buffer.index].start), expected);
        else
            dropped_.fetch_add(1);
        // Hands the buffer back to the driver, which may then overwrite it, so the callback's
        // pointer is valid only until the callback returns.
        if (v4l2_ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) break;
    }
}
