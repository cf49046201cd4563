// Host actions that only record the state they would have set and log it:
// the default, since any client that connects may trigger them.
#pragma once
#include <functional>
#include <string>

#include "host_actions.h"

namespace lampcheck {

class virtual_host_actions : public host_actions {
public:
    using log_function = std::function<void(const std::string&)>;

    explicit virtual_host_actions(log_function log);

    void wake_displays() override;
    void sleep_displays() override;
    std::optional<bool> audio_muted() override;
    bool set_audio_muted(bool muted) override;

    bool displays_awake() const { return displays_awake_; }

private:
    log_function log_;
    bool displays_awake_ = true;
    bool audio_muted_ = false;
};

}  // namespace lampcheck
