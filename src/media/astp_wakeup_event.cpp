/*
 * Runs both methods under guard: a semaphore registers either before a setting notify, which
 * signals it, or afterwards and is refused.
 */
#include "media/astp_wakeup_event.h"

namespace astp {

void WakeupEvent::notify(bool set) {
    guard.wait();
    if (set) is_set = true;
    for (Semaphore* waiter : waiters) waiter->signal();
    waiters.clear();
    guard.signal();
}

bool WakeupEvent::register_sleeper(Semaphore& own) {
    guard.wait();
    if (is_set) {
        guard.signal();
        return false;
    }
    waiters.push_back(&own);
    guard.signal();
    return true;
}

}  // namespace astp
