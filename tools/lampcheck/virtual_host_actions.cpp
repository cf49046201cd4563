/*
 * Keeps display and audio state in two flags and logs each change without touching the computer.
 * audio_muted returns what set_audio_muted last stored, so a client's query reflects an earlier
 * set.
 */
#include "virtual_host_actions.h"

namespace lampcheck {

virtual_host_actions::virtual_host_actions(log_function log) : log_(std::move(log)) {}

void virtual_host_actions::wake_displays()
{
    displays_awake_ = true;
    log_("Displays on (virtual).");
}

void virtual_host_actions::sleep_displays()
{
    displays_awake_ = false;
    log_("Displays off (virtual).");
}

std::optional<bool> virtual_host_actions::audio_muted()
{
    return audio_muted_;
}

bool virtual_host_actions::set_audio_muted(bool muted)
{
    audio_muted_ = muted;
    log_(muted ? "Audio muted (virtual)." : "Audio unmuted (virtual).");
    return true;
}

}  // namespace lampcheck
