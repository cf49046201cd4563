/*
 * Runs one FTDI device on one libftdi context. Received bytes pass through fill_buffer into
 * buffer_, where queue_length counts them and read takes them out, so counting loses nothing.
 * lock_ guards the context, the buffer and open_; it is not recursive, so fill_buffer relies on
 * its caller holding it.
 */
#include "platform/kvn_libftdi_device.h"

#include <libftdi1/ftdi.h>

#include <chrono>
#include <stdexcept>
#include <thread>

kvn_libftdi_device::kvn_libftdi_device() : context_(ftdi_new()) {
    if (!context_) throw std::runtime_error("libftdi cannot start");
}

kvn_libftdi_device::~kvn_libftdi_device() {
    // The device is closed while its context still exists.
    close();
    ftdi_free(context_);
}

int kvn_libftdi_device::device_count() {
    std::lock_guard lock(lock_);
    // Starts null so the list can be freed after a failed search too.
    ftdi_device_list* list = nullptr;
    const int count = ftdi_usb_find_all(context_, &list, vendor, product);
    ftdi_list_free(&list);
    return count < 0 ? -1 : count;
}

bool kvn_libftdi_device::open(int index) {
    std::lock_guard lock(lock_);
    // An open device stays as it is, whatever index is asked for.
    if (open_) return true;
    // The default detach mode takes the device from ftdi_sio.
    open_ = ftdi_usb_open_desc_index(context_, vendor, product, nullptr, nullptr, static_cast<unsigned>(index)) == 0;
    buffer_.clear();
    return open_;
}

void kvn_libftdi_device::close() {
    std::lock_guard lock(lock_);
    if (!open_) return;
    ftdi_usb_close(context_);
    open_ = false;
    buffer_.clear();
}

bool kvn_libftdi_device::is_open() const {
    std::lock_guard lock(lock_);
    return open_;
}

bool kvn_libftdi_device::driver_version(std::uint32_t& version) {
    const ftdi_version_info info = ftdi_get_library_version();
    // One byte for each part: 1, 2 and 3 give 0x00010203. These are libftdi's own numbers, so no
    // open device is needed.
    version = static_cast<std::uint32_t>((info.major & 0xff) << 16 | (info.minor & 0xff) << 8 | (info.micro & 0xff));
    return true;
}

bool kvn_libftdi_device::latency_timer(std::uint8_t& milliseconds) {
    std::lock_guard lock(lock_);
    unsigned char value = 0;
    if (!open_ || ftdi_get_latency_timer(context_, &value) != 0) return false;
    milliseconds = value;
    return true;
}

bool kvn_libftdi_device::set_timeouts(int read_ms, int write_ms) {
    std::lock_guard lock(lock_);
    // Kept here as well because read sets its own deadline over several transfers, while the
    // context's value limits a single one.
    read_timeout_ms_ = read_ms;
    context_->usb_read_timeout = read_ms;
    context_->usb_write_timeout = write_ms;
    return true;
}

bool kvn_libftdi_device::purge(bool transmit, bool receive) {
    std::lock_guard lock(lock_);
    if (!open_) return false;
    bool done = true;
    // The flush stands before done, so the receive side is still flushed after a failure here and
    // the failure is kept.
    if (transmit) done = ftdi_tcoflush(context_) == 0 && done;
    if (receive) {
        buffer_.clear();
        done = ftdi_tciflush(context_) == 0 && done;
    }
    return done;
}

bool kvn_libftdi_device::fill_buffer() {
    unsigned char chunk[512];
    // Zero bytes is no error: the buffer stays as it was and the result is true.
    const int got = ftdi_read_data(context_, chunk, sizeof chunk);
    if (got < 0) return false;
    buffer_.insert(buffer_.end(), chunk, chunk + got);
    return true;
}

// Returns early once count bytes are buffered, else what came by the deadline. The lock is held
// throughout, so a queue_length call made meanwhile waits. On a device error, bytes already
// buffered stay for a later read.
int kvn_libftdi_device::read(std::uint8_t* destination, std::size_t count) {
    std::lock_guard lock(lock_);
    if (!open_) return -1;
    // Waits for the bytes no longer than the read time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(read_timeout_ms_);
    while (buffer_.size() < count && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = buffer_.size();
        if (!fill_buffer()) return -1;
        // Sleeps only when nothing new arrived, so the loop does not spin.
        if (buffer_.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::size_t n = 0;
    while (n < count && !buffer_.empty()) {
        destination[n++] = buffer_.front();
        buffer_.pop_front();
    }
    return static_cast<int>(n);
}

int kvn_libftdi_device::write(const std::uint8_t* data, std::size_t count) {
    std::lock_guard lock(lock_);
    if (!open_) return -1;
    return ftdi_write_data(context_, data, static_cast<int>(count));
}

int kvn_libftdi_device::queue_length() {
    std::lock_guard lock(lock_);
    // Takes in at most one chunk of 512 bytes, so more may still be waiting in the device.
    if (!open_ || !fill_buffer()) return -1;
    return static_cast<int>(buffer_.size());
}
