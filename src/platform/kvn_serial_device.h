// One serial device node (a tty such as /dev/ttyS0, /dev/ttyUSB0 or a
// pseudo terminal) on termios, opened exclusively for reading and writing.
//
// Exclusive means: the terminal refuses further opens (TIOCEXCL) and the
// node carries an exclusive lock (flock), which also keeps out a second
// open by a privileged process or by this process.
//
// Nothing here waits for input: byte reads take only what is already
// waiting. Writes wait up to the write time-outs.
//
// Threads: open, close and the settings calls belong to the owner alone;
// bytes_waiting, read_byte and write may run at the same time on different
// threads while the device stays open (the owner orders them with close).
#pragma once
#include <cstddef>
#include <string>

#include "platform/kvn_serial_control_block.h"

class kvn_serial_device {
public:
    kvn_serial_device() = default;
    ~kvn_serial_device();
    kvn_serial_device(const kvn_serial_device&) = delete;
    kvn_serial_device& operator=(const kvn_serial_device&) = delete;

    // Opens an existing terminal node. False when it does not exist, is no
    // terminal or is held by another user; the device then stays closed.
    bool open(const std::string& node);
    bool is_open() const { return fd_ >= 0; }
    // Gives up the exclusive hold and closes; nothing when closed.
    void close();

    // The line settings the terminal has now. False when closed or when
    // the terminal cannot be asked.
    bool read_control_block(kvn_serial_control_block& block) const;
    // Applies the settings; false when closed, when a value is not possible
    // on termios (see kvn_serial_control_block) or the terminal refuses.
    bool write_control_block(const kvn_serial_control_block& block);

    bool read_timeouts(kvn_serial_timeouts& timeouts) const;
    bool write_timeouts(const kvn_serial_timeouts& timeouts);

    // Bytes in the input queue; -1 when closed or the query fails.
    int bytes_waiting() const;
    // Reads one byte if one is waiting; never waits.
    bool read_byte(unsigned char& byte) const;
    // Writes the bytes, waiting up to the write time-outs. Returns how many
    // went out (fewer on time-out or error).
    std::size_t write(const void* data, std::size_t count) const;

private:
    bool drive_modem_lines(const kvn_serial_control_block& block) const;

    int fd_ = -1;
    kvn_serial_timeouts timeouts_;
};
