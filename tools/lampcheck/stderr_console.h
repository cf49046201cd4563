// Stands in for the screen when the emulator runs hidden: every log line
// goes to standard error, redraws do nothing.
#pragma once
#include <mutex>

#include "projector_console.h"

namespace lampcheck {

class stderr_console : public projector_console {
public:
    void print_log(const std::string& line) override;
    void draw() override {}

private:
    std::mutex lock_;
};

}  // namespace lampcheck
