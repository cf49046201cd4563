/*
 * Guards one serial device with a reader-writer lock. Reading and writing bytes take it shared and
 * can overlap, while opening, line setup, time-outs and closing take it exclusively and so wait
 * for transfers in progress. Settings are changed by reading the port's current block, altering
 * fields and writing it back, which requires an open port.
 */
#include "foundation/system/CSerialCom.h"

#include <mutex>

#include "foundation/system/kvn_serial_device_node.h"

CSerialCom::~CSerialCom() { close(); }

bool CSerialCom::open(const std::string& port_name) {
    // Resolved before the lock is taken, so the settings lookup does not hold up transfers.
    const std::string node = serial_device_node(config_, port_name);
    std::unique_lock guard(port_lock_);
    port_.close();
    // An empty node means the name maps to no device. The earlier port is closed by then, so a
    // failed open leaves none open.
    return !node.empty() && port_.open(node);
}

bool CSerialCom::set_comm_state(std::uint32_t baud_rate, std::uint8_t byte_size, std::uint8_t parity_check,
                                std::uint8_t parity, std::uint8_t stop_bits) {
    std::unique_lock guard(port_lock_);
    last_result_ = port_.read_control_block(control_block_);
    if (!last_result_) {
        // Closes the device directly: close() would lock port_lock_ again, and a std::shared_mutex
        // must not be locked twice by one thread.
        port_.close();
        return false;
    }
    control_block_.baud_rate = baud_rate;
    control_block_.byte_size = byte_size;
    control_block_.parity = parity;
    control_block_.stop_bits = stop_bits;

    // Raw bytes, no flow control of any kind, modem lines low, and stop on
    // line errors. Flow-control characters and the remaining flags keep the
    // values the port had.
    control_block_.fBinary = true;
    // Only bit 0 counts: 3 turns parity checking on, 2 leaves it off.
    control_block_.fParity = (parity_check & 1) != 0;
    control_block_.fOutxCtsFlow = false;
    control_block_.fOutxDsrFlow = false;
    control_block_.fDtrControl = DTR_CONTROL_DISABLE;
    control_block_.fDsrSensitivity = false;
    control_block_.fOutX = false;
    control_block_.fInX = false;
    control_block_.fNull = false;
    control_block_.fRtsControl = RTS_CONTROL_DISABLE;
    control_block_.fAbortOnError = true;

    last_result_ = port_.write_control_block(control_block_);
    if (!last_result_) port_.close();
    return last_result_;
}

bool CSerialCom::set_timeouts(std::uint32_t read_interval, std::uint32_t read_total_multiplier,
                              std::uint32_t read_total_constant, std::uint32_t write_total_multiplier,
                              std::uint32_t write_total_constant) {
    std::unique_lock guard(port_lock_);
    last_result_ = port_.read_timeouts(timeouts_);
    if (!last_result_) return false;
    timeouts_.read_interval = read_interval;
    timeouts_.read_total_multiplier = read_total_multiplier;
    timeouts_.read_total_constant = read_total_constant;
    timeouts_.write_total_multiplier = write_total_multiplier;
    timeouts_.write_total_constant = write_total_constant;
    last_result_ = port_.write_timeouts(timeouts_);
    if (!last_result_) port_.close();
    return last_result_;
}

bool CSerialCom::read_byte(unsigned char& byte) {
    std::shared_lock guard(port_lock_);
    unsigned char received = 0;
    const bool got = port_.read_byte(received);
    byte = got ? received : 0;
    return got;
}

bool CSerialCom::write_byte(unsigned char byte) { return write(&byte, 1); }

bool CSerialCom::write(const void* buffer, std::uint32_t count) {
    std::shared_lock guard(port_lock_);
    // Leaves before the store below, so bytes_written() keeps the count of the last write tried on
    // an open port.
    if (!port_.is_open()) return false;
    const auto written = static_cast<std::uint32_t>(port_.write(buffer, count));
    // Atomic because writers holding the shared lock may store at the same time. A write of 5
    // bytes that sends 3 stores 3 and returns false.
    bytes_written_.store(written);
    return written == count;
}

void CSerialCom::close() {
    std::unique_lock guard(port_lock_);
    port_.close();
}

bool CSerialCom::is_open() const {
    std::shared_lock guard(port_lock_);
    return port_.is_open();
}
