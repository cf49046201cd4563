/*
 * Captures the calling thread's stack with backtrace and prints it through backtrace_symbols_fd,
 * which writes straight to the descriptor without malloc.
 */
#include "platform/signals/kvn_backtrace.h"

#include <execinfo.h>

void kvn_backtrace::load_unwinder() {
    void* frame[1];
    ::backtrace(frame, 1);
}

int kvn_backtrace::write_to(int fd) {
    void* frames[max_frames];
    const int count = ::backtrace(frames, max_frames);
    ::backtrace_symbols_fd(frames, count, fd);
    return count;
}
