/*
 * Runs each projector command on a thread of its own, so that name lookup and network waits never
 * hold up the caller. A start adds a list entry and its thread; the thread pauses, resolves the
 * host, logs or sends, and then marks the entry done, and a later call joins it. lock_ guards the
 * list and the done marks, stop_lock_ the stopping flag. Entries live in a std::list because each
 * thread keeps a reference to its own entry, which must not move in memory.
 */
#include "playlist/cells/kvn_pjlink_workers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <exception>
#include <system_error>
#include <utility>

#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "net/kvn_pjlink.h"

namespace {

// A dotted IPv4 address as it stands; a name through the resolver; empty
// when the name does not resolve.
std::string resolved_address(const std::string& host) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, host.c_str(), &parsed) == 1) return host;
    // IPv4 only, since the result is read as a sockaddr_in below and the text buffer has room for
    // no more than an IPv4 address.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    std::array<char, INET_ADDRSTRLEN> text{};
    // Only the first address found is used. It points into the resolver's list, so it is turned
    // into text before that list is freed.
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool written = ::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr;
    ::freeaddrinfo(found);
    return written ? std::string(text.data()) : std::string();
}

bool run_command(kvn_pjlink& client, kvn_pjlink_command command) {
    switch (command) {
        case kvn_pjlink_command::power_on: return client.power_on();
        case kvn_pjlink_command::power_off: return client.power_off();
        case kvn_pjlink_command::vmute_on: return client.vmute_on();
        case kvn_pjlink_command::vmute_off: return client.vmute_off();
        case kvn_pjlink_command::avmute_on: return client.avmute_on();
        case kvn_pjlink_command::avmute_off: return client.avmute_off();
        case kvn_pjlink_command::none: break;
    }
    return false;
}

}  // namespace

kvn_pjlink_workers::kvn_pjlink_workers(int port, std::chrono::milliseconds pause) : port_(port), pause_(pause) {}

kvn_pjlink_workers::~kvn_pjlink_workers() {
    {
        // The flag changes under the lock that pausing workers wait with; otherwise a worker could
        // check it, miss the notification and sleep its whole pause.
        std::lock_guard guard(stop_lock_);
        stopping_ = true;
    }
    stop_changed_.notify_all();
    std::list<worker> ending;
    {
        std::lock_guard guard(lock_);
        // The joins below run without lock_, because a worker needs that lock to mark itself done
        // and joining under it would deadlock. splice moves the list nodes without copying them,
        // so the workers' references stay valid.
        ending.splice(ending.end(), workers_);
    }
    for (worker& slot : ending) {
        if (slot.thread.joinable()) slot.thread.join();
    }
}

std::string kvn_pjlink_workers::invalid_host_line(int entry, const std::string& host) {
    return "PL003: Invalid PJLINK host name / IP address at entry " + std::to_string(entry) + " :\"" + host + "\"";
}

std::uint64_t kvn_pjlink_workers::new_owner() {
    std::lock_guard guard(lock_);
    return next_owner_++;
}

bool kvn_pjlink_workers::start(std::uint64_t owner, kvn_pjlink_job job) {
    join_finished();
    // A copy for the messages below, as job is moved into the thread's function.
    const std::string host = job.host;
    std::string failure;
    {
        std::lock_guard guard(lock_);
        // stop_lock_ is taken here while lock_ is held, so no code may take lock_ while holding
        // stop_lock_.
        if (stopped()) return false;
        for (const worker& slot : workers_) {
            // A finished worker that is not joined yet does not count, so the pair can start again
            // at once.
            if (slot.owner == owner && slot.host == host && !slot.done) {
                KVN_INFO("PL014: PJLINK command to " + host + " skipped, the cell's previous one still runs");
                return false;
            }
        }
        worker& slot = workers_.emplace_back();
        slot.owner = owner;
        slot.host = host;
        try {
            // The thread may begin before this assignment is complete, but it cannot mark the
            // entry done until lock_ is released. It gets its own copy of the job and only a
            // reference to the entry.
            slot.thread = std::thread([this, &slot, job = std::move(job)] { run(slot, job); });
        } catch (const std::system_error& error) {
            // lock_ has been held since the entry was added, so the last one is still the entry
            // without a thread.
            workers_.pop_back();
            failure = error.what();
        }
    }
    if (failure.empty()) return true;
    KVN_ERROR("PL015: PJLINK command to " + host + " failed: no worker could start: " + failure);
    return false;
}

std::size_t kvn_pjlink_workers::in_flight() const {
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    for (const worker& slot : workers_) count += slot.done ? 0 : 1;
    return count;
}

bool kvn_pjlink_workers::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    // wait_for returns the predicate's last value, so a time-out gives false unless every worker
    // has finished just then. An empty list counts as idle.
    return changed_.wait_for(guard, limit, [this] {
        for (const worker& slot : workers_) {
            if (!slot.done) return false;
        }
        return true;
    });
}

void kvn_pjlink_workers::join_finished() {
    std::list<worker> finished;
    {
        std::lock_guard guard(lock_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            // Taken before the splice, after which the iterator belongs to the other list and
            // would lead the loop out of workers_.
            const auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), workers_, it);
            it = next;
        }
    }
    // done is set near the end of run, so these joins wait only for the thread's last few steps,
    // and no lock is held meanwhile.
    for (worker& slot : finished) {
        if (slot.thread.joinable()) slot.thread.join();
    }
}

bool kvn_pjlink_workers::stopped() const {
    std::lock_guard guard(stop_lock_);
    return stopping_;
}

// A lock of its own: workers waking up never wait for a start in progress.
bool kvn_pjlink_workers::pause() {
    std::unique_lock guard(stop_lock_);
    // wait_for gives true once stopping_ is set, even if that happened before the wait began; the
    // negation makes true mean that the full pause passed and the work may go on.
    return !stop_changed_.wait_for(guard, pause_, [this] { return stopping_; });
}

void kvn_pjlink_workers::send(const kvn_pjlink_job& job, const std::string& address) const {
    kvn_pjlink client;
    client.set_target(address, port_, kvn_pjlink::protocol_pjlink, job.password);
    run_command(client, job.command);
}

// Body of a worker thread. Exceptions derived from std::exception are caught here, because one
// that left a thread function would end the program. The entry is marked done on every path
// through the try block, including a stopped pause, or wait_idle would run into its limit and the
// host would stay blocked for this owner.
void kvn_pjlink_workers::run(worker& slot, const kvn_pjlink_job& job) {
    install_se_translator();
    try {
        if (pause()) {
            const std::string address = resolved_address(job.host);
            if (address.empty()) {
                KVN_INFO(invalid_host_line(job.entry, job.host));
            } else if (job.dry_run) {
                KVN_INFO(job.dry_run_line);
            } else {
                send(job, address);
            }
        }
    } catch (const std::exception& error) {
        KVN_ERROR("PL015: PJLINK command to " + job.host + " failed: " + error.what());
    }
    {
        std::lock_guard guard(lock_);
        slot.done = true;
    }
    // The members still exist here, since the destructor joins this thread before they are
    // destroyed.
    changed_.notify_all();
}
