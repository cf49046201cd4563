/*
 * Frames, sends and parses the widget's packets over an FTDI device. Opening tries the device
 * several times, then uses the packet functions for a request and reply that prove the widget
 * answers. Afterwards send_dmx wraps the levels in a packet, while receive_dmx is meant to be
 * called repeatedly and takes at most one packet per call. One mutex covers each packet sent or
 * received, but not the whole opening sequence.
 */
#include "io/kvn_enttec_pro.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "platform/kvn_ftdi_device.h"

namespace {

constexpr int open_tries = 3;
constexpr int open_wait_ms = 750;
constexpr std::size_t max_data_length = 512;
// 512 channels plus the two bytes that precede them in a received packet.
constexpr std::size_t max_dmx_length = 514;
constexpr std::size_t channel_count = 512;

}  // namespace

kvn_enttec_pro::kvn_enttec_pro(kvn_ftdi_device& device, sleep_function sleep)
    : device_(device), sleep_(std::move(sleep)) {}

bool kvn_enttec_pro::open_device(int index, int params_reply_delay_ms) {
    bool opened = false;
    for (int attempt = 0; attempt < open_tries && !opened; ++attempt) {
        KVN_INFO("Using D2XX. Opening [Device/Try] " + std::to_string(index) + " " + std::to_string(attempt));
        opened = device_.open(index);
        // The wait follows a successful try too, so opening takes at least 750 ms and three
        // failures take 2250 ms, apart from the calls themselves.
        sleep_(open_wait_ms);
    }
    if (!opened) return false;
    std::uint32_t version = 0;
    if (!device_.driver_version(version)) {
        KVN_INFO("Unable to Get D2XX Driver Version");
    } else {
        // One byte per part, highest first: 0x00021228 logs as 2.18.40.
        KVN_INFO("D2XX Driver Version:" + std::to_string((version >> 16) & 0xff) + "." +
                 std::to_string((version >> 8) & 0xff) + "." + std::to_string(version & 0xff));
    }
    std::uint8_t latency = 0;
    if (!device_.latency_timer(latency)) {
        KVN_INFO("Unable to Get Latency Timer");
    } else {
        KVN_INFO("Latency Timer:" + std::to_string(latency));
    }
    device_.set_timeouts(read_timeout_ms, read_timeout_ms);
    device_.purge(false, true);
    const std::uint8_t request[2] = {0, 0};
    if (send_packet(label_widget_params, request, sizeof request)) {
        KVN_INFO("PRO Connected Successfully");
    } else {
        // A failed first request gets one more chance after a purge; a second failure closes the
        // device.
        device_.purge(true, false);
        if (!send_packet(label_widget_params, request, sizeof request)) {
            KVN_INFO("GET_WIDGET_PARAMS: got no response ... ");
            close_device();
            return false;
        }
    }
    sleep_(params_reply_delay_ms);
    std::uint8_t params[5] = {};
    // The second read runs only when the first fails, which gives a slow widget another round of
    // read time-outs.
    if (!receive_packet(label_widget_params, params, sizeof params) &&
        !receive_packet(label_widget_params, params, sizeof params)) {
        KVN_INFO("GET_WIDGET_PARAMS_REPLY: got no response, maybe device under load ");
        close_device();
        return false;
    }
    // The serial number is only logged. Neither result is checked, so a missing reply shows as
    // 00000000 and opening still succeeds.
    send_packet(label_serial_number, request, sizeof request);
    sleep_(open_wait_ms);
    std::uint8_t serial[4] = {};
    receive_packet(label_serial_number, serial, sizeof serial);
    char line[96];
    // Both replies hold their low byte first, so they print in reverse: serial bytes 78 56 34 12
    // appear as 12345678.
    std::snprintf(line, sizeof line, "Enttec DMX USB PRO V%d.%d S/N %02X%02X%02X%02X connected", params[1], params[0],
                  serial[3], serial[2], serial[1], serial[0]);
    KVN_INFO(line);
    return true;
}

void kvn_enttec_pro::close_device() {
    // The mutex is not recursive: a caller that already holds it must not call this. open_device
    // calls it between exchanges, with the lock free.
    std::lock_guard lock(lock_);
    if (!device_.is_open()) return;
    device_.purge(true, true);
    device_.close();
}

bool kvn_enttec_pro::send_packet(std::uint8_t label, const std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(lock_);
    return send_unlocked(label, data, length);
}

// The caller holds lock_. The length travels as two bytes, low first: 513 goes out as 0x01, 0x02.
// A short write at any stage ends the packet there and returns false.
bool kvn_enttec_pro::send_unlocked(std::uint8_t label, const std::uint8_t* data, std::size_t length) {
    const std::uint8_t header[4] = {start_code, label, static_cast<std::uint8_t>(length & 0xff),
                                    static_cast<std::uint8_t>((length >> 8) & 0xff)};
    if (device_.write(header, sizeof header) != static_cast<int>(sizeof header)) return false;
    if (length > 0 && device_.write(data, length) != static_cast<int>(length)) return false;
    const std::uint8_t end = end_code;
    return device_.write(&end, 1) == 1;
}

bool kvn_enttec_pro::send_dmx(const std::uint8_t* levels) {
    std::uint8_t data[channel_count + 1] = {};
    // Byte 0 stays 0 as the start code. levels must point to at least 512 readable bytes.
    std::memcpy(data + 1, levels, channel_count);
    return send_packet(label_send_dmx, data, sizeof data);
}

bool kvn_enttec_pro::read_exactly(std::uint8_t* destination, std::size_t count) {
    // Each read waits at most the read time-out; bytes that stop coming end it.
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the rest is requested until count is
    // reached.
    while (got < count) {
        const int read = device_.read(destination + got, count - got);
        if (read <= 0) return false;
        got += static_cast<std::size_t>(read);
    }
    return true;
}

bool kvn_enttec_pro::receive_packet(std::uint8_t label, std::uint8_t* destination, std::size_t count) {
    std::lock_guard lock(lock_);
    // A packet with another label is not skipped by its length; the search resumes at the next
    // start_code byte.
    for (;;) {
        std::uint8_t byte = 0;
        do {
            if (device_.read(&byte, 1) != 1) return false;
        } while (byte != start_code);
        if (device_.read(&byte, 1) != 1) return false;
        if (byte == label) break;
    }
    std::uint8_t size[2] = {};
    if (!read_exactly(size, sizeof size)) return false;
    const std::size_t length = size[0] | static_cast<std::size_t>(size[1]) << 8;
    if (length > max_data_length) return false;
    // One byte more than the data, so that the end code is read and checked along with it.
    std::vector<std::uint8_t> data(length + 1);
    if (!read_exactly(data.data(), data.size()) || data[length] != end_code) return false;
    // A reply shorter than count leaves the rest of destination as it was, which is why
    // open_device zeroes its arrays first.
    std::memcpy(destination, data.data(), std::min(count, length));
    return true;
}

// Called with lock_ held, so it purges without locking. The purge also throws away packets queued
// behind the bad one, and parsing starts afresh with newly arriving bytes.
void kvn_enttec_pro::drop_frame(const char* why) {
    std::fputs(why, stdout);
    std::fflush(stdout);
    device_.purge(true, true);
}

bool kvn_enttec_pro::receive_dmx(universe_record& record) {
    // Returning here leaves record as it was. Past this point it is cleared, so a later failure
    // hands back zeros.
    if (device_.queue_length() < receive_threshold) return false;
    record.fill(0);
    std::lock_guard lock(lock_);
    std::uint8_t byte = 0;
    int peeked = 0;
    do {
        if (device_.read(&byte, 1) != 1) return false;
        ++peeked;
    } while (byte != start_code);
    // The start code itself counts as one, so three stray bytes before it print 4.
    if (peeked > 1) std::printf("kvn_iodmx_enttec::FTDI_RxDMX bytes peeked: %i\n", peeked);
    std::uint8_t header[3] = {};
    if (!read_exactly(header, sizeof header)) return false;
    const std::size_t length = header[1] | static_cast<std::size_t>(header[2]) << 8;
    if (header[0] != label_received_dmx) {
        drop_frame("header is not label\n");
        return false;
    }
    if (length > max_dmx_length) {
        drop_frame("len too large\n");
        return false;
    }
    // The status byte and the start code come before the channels.
    if (length < 2) {
        // Without this check length - 2 below would wrap round to a huge unsigned number.
        drop_frame("len too small\n");
        return false;
    }
    std::vector<std::uint8_t> data(length + 1);
    if (!read_exactly(data.data(), data.size())) {
        drop_frame("packet incomplete\n");
        return false;
    }
    if (data[length] != end_code) {
        drop_frame("end is not DMX_END_CODE\n");
        return false;
    }
    // A length of 26 copies 24 channels and the rest stay 0. At the full 514 it copies 512,
    // leaving the last four bytes of the record 0.
    std::memcpy(record.data(), data.data() + 2, std::min(length - 2, channel_count));
    return true;
}
