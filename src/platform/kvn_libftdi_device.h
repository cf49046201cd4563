// kvn_libftdi_device: an FTDI device reached through libftdi1 (over
// libusb). Devices are the FTDI USB serial converters of the widget's
// vendor and product (0x0403:0x6001); opening one detaches the kernel's
// ftdi_sio driver from it when that holds it. libftdi has no receive-queue
// length: what the device sent is read into a buffer of the object's own,
// whose length queue_length reports after reading what has arrived.
//
// Threads: any, one call at a time per object (its own lock guards the
// buffer and the context).
#pragma once
#include <deque>
#include <mutex>

#include "platform/kvn_ftdi_device.h"

struct ftdi_context;

class kvn_libftdi_device : public kvn_ftdi_device {
public:
    static constexpr int vendor = 0x0403;
    static constexpr int product = 0x6001;

    // Throws std::runtime_error when libftdi (or libusb) cannot start.
    kvn_libftdi_device();
    ~kvn_libftdi_device() override;
    kvn_libftdi_device(const kvn_libftdi_device&) = delete;
    kvn_libftdi_device& operator=(const kvn_libftdi_device&) = delete;

    int device_count() override;
    bool open(int index) override;
    void close() override;
    bool is_open() const override;
    bool driver_version(std::uint32_t& version) override;
    bool latency_timer(std::uint8_t& milliseconds) override;
    bool set_timeouts(int read_ms, int write_ms) override;
    bool purge(bool transmit, bool receive) override;
    int read(std::uint8_t* destination, std::size_t count) override;
    int write(const std::uint8_t* data, std::size_t count) override;
    int queue_length() override;

private:
    // Moves what the device has sent into the buffer; false on error.
    bool fill_buffer();

    mutable std::mutex lock_;
    ftdi_context* context_ = nullptr;
    bool open_ = false;
    int read_timeout_ms_ = 120;
    std::deque<std::uint8_t> buffer_;
};
