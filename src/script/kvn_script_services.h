// kvn_script_services: what the script engine and the objects scripts see
// need of the program around them: the script console and the status
// line, the clock of the time-out, the render size, the control-input
// receivers (the last input values, DMX and MIDI out), the OSC sender, the
// master output's screenshots and the widget registry. The composition
// implements it and hands it to the engine.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class kvn_config;
class kvn_io_receivers;
class kvn_osc_sender;
class kvn_widgetregistry;

class kvn_script_services {
public:
    virtual ~kvn_script_services() = default;

    // Appends text as it stands to the script console.
    virtual void print_to_script_console(const std::string& text) = 0;
    // Shows text in the status field.
    virtual void print_statusline(const std::string& text) = 0;
    // A monotonic clock in milliseconds: the time-out of script calls.
    virtual std::int64_t monotonic_ms() = 0;
    // The render size: width, height.
    virtual std::array<int, 2> render_size() = 0;
    // The receivers, or null while there are none.
    virtual kvn_io_receivers* io_receivers() = 0;
    // The OSC object's sender, or null while there is no OSC object.
    virtual kvn_osc_sender* osc_sender() = 0;
    // Asks the master output for a script's PNG of the next frame (a file
    // name kept to the screenshot folder): section x, y, width, height, or
    // all zero for the whole picture. A later request replaces an earlier.
    virtual void request_screenshot(const std::string& file, const std::array<int, 4>& section) = 0;
    // The widget registry addresses resolve in, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
    // The settings store (the OSC packet capacity).
    virtual kvn_config& config() = 0;
};
