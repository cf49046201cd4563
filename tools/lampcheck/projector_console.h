// What the emulator reports to whoever shows it: log lines and redraw
// requests. Both are called from the server thread as well as from the main
// thread, so implementations take their own locks. Both are required.
#pragma once
#include <string>

namespace lampcheck {

class projector_console {
public:
    virtual ~projector_console() = default;

    // Appends one line (no line end) to the log and shows it.
    virtual void print_log(const std::string& line) = 0;
    // Redraws the state, the connection field and the log.
    virtual void draw() = 0;
};

}  // namespace lampcheck
