#pragma once
// Where idle workers sleep until there is work: each registers its own
// semaphore and waits on it; a notify releases every registered one. Once
// set, the event lets no worker register any more.

#include <list>
#include <mutex>
#include <semaphore>

namespace astp {

class WakeupEvent {
public:
    // Releases every registered semaphore and forgets them; `set` keeps any
    // later registration from happening.
    void notify(bool set);
    // Registers `own` to be released by the next notify; false (and nothing
    // registered) once the event is set.
    bool register_sleeper(std::counting_semaphore<>& own);

private:
    std::list<std::counting_semaphore<>*> waiters;
    bool is_set = false;
    std::mutex guard;
};

}  // namespace astp
