#include "startup/kvn_startup_flag.h"

#include <atomic>

namespace {
// Constant-initialised: set before any constructor of the program runs.
constinit std::atomic<bool> starting_up{true};
}  // namespace

bool is_starting_up() { return starting_up.load(std::memory_order_acquire); }

void end_startup() { starting_up.store(false, std::memory_order_release); }

void restart_startup() { starting_up.store(true, std::memory_order_release); }
