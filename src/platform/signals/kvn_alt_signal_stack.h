// A thread's alternate signal stack: fault handlers run on it, so that a
// fault that exhausted the thread's own stack can still be reported. The
// stack lies in a mapping of its own with an inaccessible page below it.
//
// Threads: each thread sets up its own; the stack is given back when the
// thread ends.
#pragma once
#include <cstddef>

class kvn_alt_signal_stack {
public:
    // Room for the handler itself, beyond the system's minimum.
    static constexpr std::size_t handler_room = 64 * 1024;

    // Gives the calling thread an alternate signal stack unless it has one
    // already (its own or another component's). True when it has one
    // afterwards.
    static bool ensure_for_this_thread();

    // The size of the calling thread's alternate stack; 0 when it has none.
    static std::size_t size_on_this_thread();

    ~kvn_alt_signal_stack();
    kvn_alt_signal_stack(const kvn_alt_signal_stack&) = delete;
    kvn_alt_signal_stack& operator=(const kvn_alt_signal_stack&) = delete;

private:
    kvn_alt_signal_stack() = default;
    bool allocate();

    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    std::size_t guard_size_ = 0;
};
