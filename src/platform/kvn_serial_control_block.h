// Line settings of a serial port as the program thinks of them (the device
// control block): speed, frame, parity and flow control, plus the
// time-outs of its writes. kvn_serial_device maps both onto termios.
#pragma once
#include <cstdint>

// Parity values.
enum : std::uint8_t {
    kvn_serial_parity_none = 0,
    kvn_serial_parity_odd = 1,
    kvn_serial_parity_even = 2,
    kvn_serial_parity_mark = 3,
    kvn_serial_parity_space = 4,
};

// Stop bit values.
enum : std::uint8_t {
    kvn_serial_one_stop_bit = 0,
    kvn_serial_one_and_a_half_stop_bits = 1,  // only with 5 data bits
    kvn_serial_two_stop_bits = 2,
};

// How the DTR and RTS lines are driven.
enum : std::uint8_t {
    DTR_CONTROL_DISABLE = 0,    // held low
    DTR_CONTROL_ENABLE = 1,     // held high
    DTR_CONTROL_HANDSHAKE = 2,  // DTR/DSR handshake: not possible on termios
};
enum : std::uint8_t {
    RTS_CONTROL_DISABLE = 0,
    RTS_CONTROL_ENABLE = 1,
    RTS_CONTROL_HANDSHAKE = 2,  // RTS/CTS handshake, together with fOutxCtsFlow
    RTS_CONTROL_TOGGLE = 3,     // RTS high while sending: not possible on termios
};

struct kvn_serial_control_block {
    std::uint32_t baud_rate = 9600;
    std::uint8_t byte_size = 8;  // data bits, 5 .. 8
    std::uint8_t parity = kvn_serial_parity_none;
    std::uint8_t stop_bits = kvn_serial_one_stop_bit;

    bool fBinary = true;        // bytes pass unchanged; text mode does not exist here
    bool fParity = false;       // check the parity of received bytes
    bool fOutxCtsFlow = false;  // send only while CTS is high
    bool fOutxDsrFlow = false;  // send only while DSR is high: not possible here
    std::uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;   // drop bytes while DSR is low: not possible here
    bool fTXContinueOnXoff = true;  // the driver keeps sending after it sent XOFF (always so here)
    bool fOutX = false;             // XON/XOFF flow control of what is sent
    bool fInX = false;              // XON/XOFF flow control of what is received
    bool fErrorChar = false;        // replace bytes with parity errors: not possible here
    bool fNull = false;             // drop zero bytes: not possible here
    std::uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    // There is no error latch on termios that would stop reads and writes
    // after a line error, so both values behave alike.
    bool fAbortOnError = false;

    char xon_char = 0x11;
    char xoff_char = 0x13;
};

// Time-outs in milliseconds. Writes may take at most
// write_total_multiplier * bytes + write_total_constant (both 0: no limit).
// Reads of this layer only take bytes that are already waiting, so the read
// values are kept for the owner but never make a read wait.
struct kvn_serial_timeouts {
    std::uint32_t read_interval = 0;
    std::uint32_t read_total_multiplier = 0;
    std::uint32_t read_total_constant = 0;
    std::uint32_t write_total_multiplier = 0;
    std::uint32_t write_total_constant = 0;
};
