// A short tone through the system's beep.
//
// This platform has no tone of a given pitch and length for an unprivileged
// program; the toolkit's bell stands in for it. Tests put a recorder in
// place of the sound. GUI thread only.
#pragma once
#include <functional>

void kvn_beep(int frequency_hz, int duration_ms);

using kvn_beep_function = std::function<void(int frequency_hz, int duration_ms)>;
// Replaces what kvn_beep does (an empty function restores the bell) and
// returns the previous replacement.
kvn_beep_function set_beep_function(kvn_beep_function beep);
