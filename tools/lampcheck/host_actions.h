// What the emulator does on the host computer where a real projector would
// act on its lamp and picture. Called on the server thread only, one call at
// a time; every member is required.
#pragma once
#include <optional>

namespace lampcheck {

class host_actions {
public:
    virtual ~host_actions() = default;

    // Power on: wake the displays.
    virtual void wake_displays() = 0;
    // Power off: put the displays to sleep.
    virtual void sleep_displays() = 0;
    // The default audio output's mute switch; nothing when it cannot be read.
    virtual std::optional<bool> audio_muted() = 0;
    // Sets the default audio output's mute switch; false when that failed.
    virtual bool set_audio_muted(bool muted) = 0;
};

}  // namespace lampcheck
