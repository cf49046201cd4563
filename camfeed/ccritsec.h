// CCritSec: a lock that the thread holding it may take again.
#pragma once
#include <mutex>

class CCritSec {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
