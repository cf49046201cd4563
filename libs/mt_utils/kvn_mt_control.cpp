// Thread count control and the diagnostics that print to standard output.
#include <algorithm>
#include <cstdio>

#include "kvn_mt_library_state.h"
#include "kvn_mt_utils.h"

// Relaxed order is enough because the count guards no other data; a parallel call uses the value
// it read when it started.
extern "C" void mt_set_threadpool_size(int threadpool_count) {
    kvn_mt::threadpool_size.store(threadpool_count < 1 ? 1 : threadpool_count, std::memory_order_relaxed);
}

extern "C" void mt_test_threading(std::size_t _threadpool_count) {
    std::printf("Begin omp thread start with %zu threads\n", _threadpool_count);
    const int threads = std::max(static_cast<int>(_threadpool_count), 1);
    // The number of pieces comes from team_size(), the argument only sets the thread limit: with a
    // pool size of 8 and an argument of 2, eight lines are printed.
    kvn_mt::workers.run(kvn_mt::team_size(), threads,
                        [](int, int participant) { std::printf("Hello from thread %i \n", participant); });
    std::fflush(stdout);
}

extern "C" void mt_hello() {
    std::printf("Hello from mt_hello\n");
    std::fflush(stdout);
}
