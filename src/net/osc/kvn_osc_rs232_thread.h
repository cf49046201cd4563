// kvn_osc_rs232_thread: OSC text commands over a serial line. The
// constructor opens "COM<n>" (/osc/rs232/ comport_number; the serial port
// maps it to its device) at /osc/rs232/ baud_rate, 8 data bits, no parity,
// one stop bit, logs "Open RS232 Port successful <n>" or "... not
// successful <n>", and only when the port opened starts the reading thread.
//
// The thread collects the bytes the port has queued; once a pass has
// brought a line feed, everything collected is one command text and goes to
// the handler (the OSC object's text command parser). It sleeps 1 ms
// whenever the port has nothing. A line that grows past line_cap bytes
// without its line feed is dropped with the rest of that line, and logged;
// what follows its line feed is kept (kvn_osc_serial_lines).
//
// Threads: construct and destroy on the GUI thread; the handler runs on the
// reading thread; write from the GUI thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/osc/kvn_osc_serial_lines.h"

class CSerialCom;
class kvn_config;

class kvn_osc_rs232_thread {
public:
    using command_handler = std::function<void(const std::string& command)>;

    // The store (port number, baud rate, device nodes) outlives the object.
    kvn_osc_rs232_thread(kvn_config& config, command_handler handler, std::size_t line_cap);
    ~kvn_osc_rs232_thread();
    kvn_osc_rs232_thread(const kvn_osc_rs232_thread&) = delete;
    kvn_osc_rs232_thread& operator=(const kvn_osc_rs232_thread&) = delete;

    bool is_running() const { return thread_.joinable(); }
    // Writes text to the port (no line end added).
    void write(const std::string& text);

private:
    void Entry();
    // One command text, or empty when asked to end first.
    std::string collect_command();

    std::unique_ptr<CSerialCom> port_;
    command_handler handler_;
    std::size_t line_cap_;
    kvn_osc_serial_lines lines_;
    std::atomic<bool> ending_{false};
    std::thread thread_;
};
