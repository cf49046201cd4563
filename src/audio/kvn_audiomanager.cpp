#include "audio/kvn_audiomanager.h"

#include <chrono>

double kvn_audiomanager::clock_ms() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since_start).count();
}
