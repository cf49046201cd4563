#pragma once
// Where idle workers sleep until there is work: each registers its own
// semaphore and waits on it; a notify signals every registered one. Once set,
// the event lets no worker register any more.

#include <list>

#include "media/astp_semaphore.h"

namespace astp {

class WakeupEvent {
public:
    // Signals every registered semaphore and forgets them; `set` keeps any
    // later registration from happening.
    void notify(bool set);
    // Registers `own` to be signalled by the next notify; false (and nothing
    // registered) once the event is set.
    bool register_sleeper(Semaphore& own);

private:
    std::list<Semaphore*> waiters;
    bool is_set = false;
    Semaphore guard{1};
};

}  // namespace astp
