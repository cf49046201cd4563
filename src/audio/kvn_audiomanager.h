// kvn_audiomanager: the audio output manager. Its clock is the program's
// steady time base, which the frame clock and the frame pacing read.
#pragma once

class kvn_audiomanager {
public:
    // The steady clock in milliseconds, with sub-millisecond resolution.
    // Never goes back; its zero point is arbitrary. Any thread.
    static double clock_ms();
};
