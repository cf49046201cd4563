// kvn_cache_thread_base: what the media cache's two worker threads (the
// compression thread and the cache loader) share: one system thread at a
// lowered priority running the derived class's run, the request to stop,
// and the pause handshake (kvn_thread_pause) the cache uses while a picture
// folder reloads. Interface: the kvn_media_cache_thread interface the
// derived class offers.
//
// Threads: start, stop_and_wait, pause_and_wait and resume on the owner's
// thread; run on the worker. A derived class calls stop_and_wait in its
// destructor, so that the worker has ended before the class's members go.
#pragma once
#include <atomic>
#include <thread>

#include "media/cache/kvn_thread_pause.h"
#include "platform/kvn_thread_priority.h"

template <class Interface>
class kvn_cache_thread_base : public Interface {
public:
    kvn_cache_thread_base(const kvn_cache_thread_base&) = delete;
    kvn_cache_thread_base& operator=(const kvn_cache_thread_base&) = delete;

    void start(int priority) override {
        if (worker.joinable()) return;
        stopping.store(false);
        pause.started();
        worker = std::thread([this, priority] {
            kvn_thread_priority::lower_calling_thread(priority);
            run();
            pause.ended();
        });
    }
    void stop_and_wait() override {
        stopping.store(true);
        pause.wake();
        if (worker.joinable()) worker.join();
    }
    void pause_and_wait() override { pause.pause_and_wait(); }
    void resume() override { pause.resume(); }

protected:
    kvn_cache_thread_base() = default;
    ~kvn_cache_thread_base() override = default;

    // The worker's body: returns once stop_requested answers true.
    virtual void run() = 0;
    bool stop_requested() const { return stopping.load(); }

    std::atomic<bool> stopping{false};
    kvn_thread_pause pause;

private:
    std::thread worker;
};
