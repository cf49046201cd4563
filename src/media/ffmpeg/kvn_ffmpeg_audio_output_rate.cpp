/*
 * Keeps one process-wide sample rate in an atomic integer, so setter and getter need no lock.
 */
#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"

#include <atomic>

namespace {
std::atomic<int> kvn_audio_output_rate_hz{44100};
}  // namespace

void kvn_set_audio_output_rate(int rate) { kvn_audio_output_rate_hz.store(rate); }

int kvn_audio_output_rate() { return kvn_audio_output_rate_hz.load(); }
