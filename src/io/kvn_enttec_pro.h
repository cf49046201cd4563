// kvn_enttec_pro: the serial protocol of an Enttec DMX USB Pro widget on an
// FTDI device. A packet is 0x7E, a label, the data length (low byte first),
// the data and 0xE7. Opening a device checks it (driver version, latency,
// 120 ms time-outs, the widget-parameters request and reply, the serial
// number) and logs each step; receive_dmx reads the oldest received-DMX
// packet (label 5) once about two full packets are queued; send_dmx sends
// a universe as the output-only send-DMX packet (label 6).
//
// Framing errors (another label, a length above 514 or below 2, a wrong end
// byte, bytes that stop coming for longer than the read time-out) drop the
// packet, print a line to standard output and purge both buffers.
//
// Threads: every packet exchange holds the object's lock, so a packet read
// on the DMX thread never interleaves with one sent from the GUI thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

class kvn_ftdi_device;

class kvn_enttec_pro {
public:
    static constexpr std::uint8_t start_code = 0x7e;
    static constexpr std::uint8_t end_code = 0xe7;
    static constexpr std::uint8_t label_widget_params = 3;
    static constexpr std::uint8_t label_received_dmx = 5;
    static constexpr std::uint8_t label_send_dmx = 6;
    static constexpr std::uint8_t label_serial_number = 10;
    static constexpr int read_timeout_ms = 120;
    // The receive step parses only when this many bytes are queued.
    static constexpr int receive_threshold = 1024;
    static constexpr int record_size = 516;
    using universe_record = std::array<std::uint8_t, record_size>;
    using sleep_function = std::function<void(int milliseconds)>;

    // The device outlives the object.
    kvn_enttec_pro(kvn_ftdi_device& device, sleep_function sleep);

    // Opens device index and checks it, logging each step; false (device
    // closed) when it cannot be opened or does not answer.
    bool open_device(int index, int params_reply_delay_ms);
    // Purges both buffers and closes the device when it is open.
    void close_device();
    // One receive step: true with the channels of the oldest received-DMX
    // packet in record (the rest 0) when one was read whole.
    bool receive_dmx(universe_record& record);
    // Label 6 with the start code 0 and the 512 levels.
    bool send_dmx(const std::uint8_t* levels);
    bool send_packet(std::uint8_t label, const std::uint8_t* data, std::size_t length);
    // Skips to the next packet of label and copies its first count data
    // bytes to destination; false when none comes whole.
    bool receive_packet(std::uint8_t label, std::uint8_t* destination, std::size_t count);

private:
    bool send_unlocked(std::uint8_t label, const std::uint8_t* data, std::size_t length);
    bool read_exactly(std::uint8_t* destination, std::size_t count);
    void drop_frame(const char* why);

    kvn_ftdi_device& device_;
    sleep_function sleep_;
    std::mutex lock_;
};
