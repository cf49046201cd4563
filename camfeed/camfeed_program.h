// camfeed_program: what the camfeed program does for a command line: stream
// the camera's frames to a file, a pipe or a loopback device, or install or
// remove the registration. Messages go to standard error; the answer is the
// program's exit code (0 done, 1 failed or stream ended, 2 bad command line).
// Threads: the main thread; the camera pin streams on its own thread.
#pragma once
#include <atomic>

#include "camfeed_options.h"

class camfeed_program {
public:
    // stop_requested: set (by a signal) to end a stream cleanly.
    explicit camfeed_program(const std::atomic<bool>& stop_requested) : stop_requested_(stop_requested) {}

    int run(const camfeed_options& options);

private:
    int stream(const camfeed_options& options);
    int install(const camfeed_options& options);

    const std::atomic<bool>& stop_requested_;
};
