/*
 * Passes at most one ping at a time from the stepping thread to a worker thread. A step that is
 * due stores the address, marks the worker busy and wakes it; the worker takes the address, pings
 * with the lock released and clears the mark. The mutex covers the request, the flags and the
 * counters, while the time of the last request belongs to the stepping thread and the sequence
 * number to the worker.
 */
#include "net/osc/kvn_osc_pinger.h"

#include <wx/log.h>

#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "net/osc/kvn_osc_ping.h"
#include "net/osc/kvn_osc_ping_list.h"
#include "net/osc/kvn_osc_sender.h"

// The thread member is declared last, so everything run() touches is initialised before the thread
// starts.
kvn_osc_pinger::kvn_osc_pinger(kvn_osc_ping_list& pings) : pings_(pings), thread_([this] { run(); }) {}

kvn_osc_pinger::~kvn_osc_pinger() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A ping under way is not interrupted, so this may wait for its timeout.
    thread_.join();
}

void kvn_osc_pinger::step(const std::string& master) {
    if (master.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last_) last_ = now;
    if (now - *last_ < interval) return;
    const std::uint32_t address = kvn_osc_sender::numeric_address(master);
    if (address == 0) return;
    {
        std::lock_guard guard(lock_);
        // The last request time stays unchanged here, so a step soon after the worker is free can
        // ask at once.
        if (unavailable_ || busy_) return;
        wanted_ = address;
        busy_ = true;
        ++requested_;
    }
    last_ = now;
    wake_.notify_all();
}

int kvn_osc_pinger::requested() const {
    std::lock_guard guard(lock_);
    return requested_;
}

int kvn_osc_pinger::finished() const {
    std::lock_guard guard(lock_);
    return finished_;
}

void kvn_osc_pinger::run() {
    install_se_translator();
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || wanted_; });
        if (stopping_) return;
        const std::uint32_t address = *wanted_;
        wanted_.reset();
        guard.unlock();
        ping(address);
        guard.lock();
        busy_ = false;
        ++finished_;
    }
}

void kvn_osc_pinger::ping(std::uint32_t address) {
    const kvn_osc_ping::result result = kvn_osc_ping::echo(address, ++sequence_, timeout);
    switch (result.what) {
        case kvn_osc_ping::outcome::answered: pings_.add(result.echo_us); break;
        case kvn_osc_ping::outcome::no_socket: {
            {
                // run() calls this method unlocked, which is what allows taking the mutex here.
                std::lock_guard guard(lock_);
                unavailable_ = true;
            }
            KVN_ERROR("IO036: Cannot ping the master, no ICMP socket may be opened here: " + result.error +
                      ". The clock follows the master without the network delay.");
            break;
        }
        case kvn_osc_ping::outcome::send_failed: wxLogDebug("Ping Error: %s", result.error.c_str()); break;
        case kvn_osc_ping::outcome::timed_out: break;
    }
}
