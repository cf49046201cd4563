/*
 * Lowers the calling thread's nice value by a fixed step and reports a refusal as an errno with
 * its text.
 */
#include "platform/kvn_process_priority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

kvn_priority_answer refused(int error) { return {false, error, std::generic_category().message(error)}; }

}  // namespace

kvn_priority_answer kvn_process_priority::raise_above_normal() {
    // A successful getpriority does not clear errno, so an old error would make a true -1 look
    // like a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);  // -1 is a valid nice value: errno tells
    if (current == -1 && errno != 0) return refused(errno);
    // From 0 this gives -5; from -18 it would give -23 and is held at -20.
    const int wanted = std::max(current - raise_step, highest_nice);
    if (setpriority(PRIO_PROCESS, 0, wanted) != 0) return refused(errno);
    return {true, 0, {}};
}
