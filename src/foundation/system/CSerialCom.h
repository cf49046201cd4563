// One serial (RS-232) port opened for reading and writing, as the OSC
// serial-line receiver uses it: open "COM<n>", set the line, poll single
// bytes without waiting, write replies.
//
// The port name maps to a device node through serial_device_node (a
// setting per port number of the store the owner hands over). The port is held exclusively while open; the
// destructor closes it, so a port whose owner has gone can be opened again.
//
// Every function reports failure only through its result; nothing is
// logged here (the owner logs the outcome of opening).
//
// Threads: the owner's thread opens, sets up, reads and closes; writes may
// come from another thread (the GUI thread's replies) at the same time as
// reads. Opening, setting up and closing wait for running reads and writes,
// so a write never reaches a port that was closed under it.
#pragma once
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "platform/kvn_serial_control_block.h"
#include "platform/kvn_serial_device.h"

class kvn_config;

class CSerialCom {
public:
    // The store must outlive the object.
    explicit CSerialCom(kvn_config& config) : config_(config) {}
    virtual ~CSerialCom();
    CSerialCom(const CSerialCom&) = delete;
    CSerialCom& operator=(const CSerialCom&) = delete;

    // Opens the port (for example "COM1"); a port this object held before
    // is closed first. True when the port is open.
    bool open(const std::string& port_name);

    // Sets speed and frame: byte_size data bits, parity checking from bit 0
    // of parity_check, parity (0 none, 1 odd, 2 even, 3 mark, 4 space) and
    // stop bits (0 one, 1 one and a half, 2 two). No flow control, DTR and
    // RTS held low, bytes passed unchanged. Closes the port on failure.
    bool set_comm_state(std::uint32_t baud_rate, std::uint8_t byte_size, std::uint8_t parity_check, std::uint8_t parity,
                        std::uint8_t stop_bits);

    // Time-outs in milliseconds. False with the port left open when they
    // cannot be read; closes the port when they cannot be written.
    bool set_timeouts(std::uint32_t read_interval, std::uint32_t read_total_multiplier,
                      std::uint32_t read_total_constant, std::uint32_t write_total_multiplier,
                      std::uint32_t write_total_constant);

    // True with the byte when one was waiting; false with byte 0 otherwise.
    // Never waits.
    bool read_byte(unsigned char& byte);
    bool write_byte(unsigned char byte);
    // True when all count bytes went out; the count written is kept.
    bool write(const void* buffer, std::uint32_t count);
    // Closes an open port; nothing when closed.
    void close();

    bool is_open() const;
    std::uint32_t bytes_written() const { return bytes_written_.load(); }

private:
    kvn_config& config_;
    mutable std::shared_mutex port_lock_;  // shared: read/write; exclusive: open/setup/close
    kvn_serial_device port_;
    kvn_serial_control_block control_block_;
    kvn_serial_timeouts timeouts_;
    bool last_result_ = false;  // of the last state or time-out call
    std::atomic<std::uint32_t> bytes_written_{0};
};
