/*
 * Turns the toolkit's priority into a nice value for the calling thread.
 */
#include "platform/kvn_thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

bool kvn_thread_priority::lower_calling_thread(int toolkit_priority) {
    const int priority = std::clamp(toolkit_priority, 0, 100);
    if (priority >= 50) return true;
    const int nice_value = (50 - priority) * 19 / 50;
    // Linux applies PRIO_PROCESS with a thread id to that one thread, not the whole process.
    const auto thread_id = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, thread_id, nice_value) == 0;
}
