/*
 * Plays raw frames from a file or FIFO on a thread of its own. start checks that the source opens
 * and launches stream, which alternates between read_frame and the callback until stop sets
 * stopping_ and joins the thread. A joinable thread_ is what counts as streaming, and the format
 * is not changed in that time because the thread reads entry_ without a lock. Waits are short or
 * tied to stop_signal_, so a stop is noticed soon.
 */
#include "platform/capture/kvn_fake_capture_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace {

constexpr int fake_poll_timeout_ms = 20;
constexpr std::uint32_t brightness_control = 0x00980900;

// O_NONBLOCK lets the open of a FIFO return although no writer is there yet.
int open_fake_source(const std::string& file) { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

bool fake_is_regular_file(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

std::size_t fake_file_size(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

}  // namespace

kvn_fake_capture_device::kvn_fake_capture_device(kvn_fake_capture_entry entry) : entry_(std::move(entry)) {}

kvn_fake_capture_device::~kvn_fake_capture_device() { stop(); }

int kvn_fake_capture_device::set_format(std::uint32_t, int, int) { return is_streaming() ? EBUSY : 0; }

int kvn_fake_capture_device::set_rate(int fps) {
    if (is_streaming()) return EBUSY;
    // The upper limit keeps the frame interval at 1000 microseconds or more.
    if (fps < 1 || fps > 1000) return EINVAL;
    entry_.format.fps = fps;
    return 0;
}

std::vector<kvn_capture_control> kvn_fake_capture_device::controls() const {
    return {{brightness_control, "Brightness", -64, 64, 1, brightness_}};
}

int kvn_fake_capture_device::set_control(std::uint32_t id, std::int32_t value) {
    if (id != brightness_control || value < -64 || value > 64) return EINVAL;
    // The value is just stored and reported by controls(); the frames are not altered.
    brightness_ = value;
    return 0;
}

int kvn_fake_capture_device::start(frame_callback callback) {
    if (is_streaming()) return 0;
    // Opened once here so that a missing or unreadable file is reported to the caller as an errno;
    // the thread opens its own descriptor.
    const int probe = open_fake_source(entry_.file);
    if (probe < 0) return errno;
    ::close(probe);
    {
        std::lock_guard lock(stop_lock_);
        // Cleared before the thread exists, or a restart after stop would end at once.
        stopping_ = false;
    }
    thread_ = std::thread([this, callback = std::move(callback)]() mutable { stream(std::move(callback)); });
    return 0;
}

void kvn_fake_capture_device::stop() {
    // Makes stop harmless before start and when repeated, which the destructor relies on.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(stop_lock_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    // The frame callback must not call stop, as the thread would then join itself.
    thread_.join();
}

bool kvn_fake_capture_device::wait_until(std::chrono::steady_clock::time_point when) {
    std::unique_lock lock(stop_lock_);
    // The predicate form returns stopping_ when it ends, hence the negation. With a time already
    // past it does not wait and merely tests the flag.
    return !stop_signal_.wait_until(lock, when, [this] { return stopping_; });
}

bool kvn_fake_capture_device::read_frame(int& fd, std::vector<std::uint8_t>& buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        if (!wait_until(std::chrono::steady_clock::now())) return false;
        if (fd < 0) {
            fd = open_fake_source(entry_.file);
            if (fd < 0 &&
                !wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(fake_poll_timeout_ms)))
                return false;
            continue;
        }
        pollfd waiting{fd, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top of the loop, where the stop flag
        // is tested.
        if (::poll(&waiting, 1, fake_poll_timeout_ms) <= 0) continue;
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // The end of the file or of the FIFO's writer: a part frame is
        // dropped and the source starts again.
        if (filled > 0) dropped_.fetch_add(1);
        // With a file of two and a half frames, two are delivered, the half is counted as dropped
        // and reading resumes at the first frame.
        filled = 0;
        if (fake_is_regular_file(fd)) {
            // A file too short for one frame delivers nothing.
            if (fake_file_size(fd) < buffer.size() &&
                !wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(fake_poll_timeout_ms)))
                return false;
            ::lseek(fd, 0, SEEK_SET);
            continue;
        }
        ::close(fd);
        // Makes the next pass open the FIFO again and wait for a new writer.
        fd = -1;
    }
    return true;
}

void kvn_fake_capture_device::stream(frame_callback callback) {
    // One buffer serves the whole run, so the data given to the callback is overwritten by the
    // next frame.
    std::vector<std::uint8_t> buffer(entry_.format.frame_bytes());
    // The lower bound avoids a division by zero, since the entry's rate is not checked on
    // construction. 30 frames per second give 33333 microseconds.
    const auto interval = std::chrono::microseconds(1'000'000 / std::max(entry_.format.fps, 1));
    int fd = -1;
    auto due = std::chrono::steady_clock::now();
    while (read_frame(fd, buffer)) {
        if (!wait_until(due)) break;
        // Adding to the due time instead of to the present keeps the average rate steady. The
        // lower limit keeps the backlog to one interval: after a stall of half a second at 30
        // frames per second, the missed 15 frames are not sent in a burst.
        due = std::max(due + interval, std::chrono::steady_clock::now() - interval);
        callback(buffer.data(), buffer.size());
    }
    if (fd >= 0) ::close(fd);
}
