// kvn_audio_output_rate: the process-wide sample rate (Hz, default 44100)
// that every decoded sound leaves the decoding core in. The audio output
// sets it with the rate of its stream each time it opens the stream.
//
// Threads: written on the GUI thread, read by decoding threads without a
// lock (an atomic word).
#pragma once

void kvn_set_audio_output_rate(int rate);
int kvn_audio_output_rate();
