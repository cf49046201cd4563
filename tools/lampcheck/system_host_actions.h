// Host actions that act on this computer: display power through the X
// server's power management (xset) and the mute switch of the ALSA mixer's
// "Master" control (amixer). Failures are logged; the caller's reply stays.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host_actions.h"

namespace lampcheck {

class system_host_actions : public host_actions {
public:
    using log_function = std::function<void(const std::string&)>;

    explicit system_host_actions(log_function log);

    void wake_displays() override;
    void sleep_displays() override;
    std::optional<bool> audio_muted() override;
    bool set_audio_muted(bool muted) override;

private:
    // Runs a program found in PATH and waits for it; its standard output is
    // returned when it ended with code 0, nothing otherwise (logged).
    std::optional<std::string> run(const std::vector<std::string>& arguments);

    log_function log_;
};

}  // namespace lampcheck
