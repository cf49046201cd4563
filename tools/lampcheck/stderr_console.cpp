/*
 * Writes log lines to standard error under a lock, flushing after each.
 */
#include "stderr_console.h"

#include <cstdio>

namespace lampcheck {

void stderr_console::print_log(const std::string& line)
{
    std::lock_guard guard(lock_);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace lampcheck
