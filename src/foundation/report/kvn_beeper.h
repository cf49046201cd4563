// kvn_beeper: a short tone, for code that signals the user without a
// message (an empty undo stack). Its owner hands the implementation in:
// the toolkit's bell in the program (kvn_toolkit_beeper), a recorder in
// tests.
//
// GUI thread only.
#pragma once

class kvn_beeper {
public:
    virtual ~kvn_beeper() = default;

    // Sounds a tone of about that pitch and length.
    virtual void beep(int frequency_hz, int duration_ms) = 0;
};
