// kvn_ftdi_device: what the Enttec DMX USB Pro transport needs of an FTDI
// USB serial device: how many there are, opening one by index, the driver
// version and latency timer, time-outs, purging, reading and writing bytes
// and the length of the receive queue. Reads return what arrived within the
// read time-out.
//
// Threads: one caller at a time (the transport holds its lock around every
// exchange), except queue_length, which may run beside a read.
#pragma once
#include <cstddef>
#include <cstdint>

class kvn_ftdi_device {
public:
    virtual ~kvn_ftdi_device() = default;

    // The number of devices attached; -1 when the driver cannot tell.
    virtual int device_count() = 0;
    virtual bool open(int index) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // Version as 0x00MMmmpp; false when the driver cannot tell.
    virtual bool driver_version(std::uint32_t& version) = 0;
    virtual bool latency_timer(std::uint8_t& milliseconds) = 0;
    virtual bool set_timeouts(int read_ms, int write_ms) = 0;
    virtual bool purge(bool transmit, bool receive) = 0;
    // Bytes read into destination (0 when none came in time); -1 on error.
    virtual int read(std::uint8_t* destination, std::size_t count) = 0;
    // Bytes written; -1 on error.
    virtual int write(const std::uint8_t* data, std::size_t count) = 0;
    // Bytes waiting in the receive queue; -1 on error.
    virtual int queue_length() = 0;
};
