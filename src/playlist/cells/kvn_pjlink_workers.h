// kvn_pjlink_workers: the threads that switch projectors for the PJLink
// cells, one per projector and play. The owner of the playlist's services
// owns them; each worker runs on its own copies of host, password and
// command, so a cell or grid may go while its workers still run.
//
// A worker pauses 100 ms, resolves a host name (a dotted address is taken
// as it is; a name that does not resolve logs PL003 with the entry's
// position and ends), then either logs the dry-run line or sends the
// command through a kvn_pjlink client (whose every wait is bounded by its
// 5-second time-out). At most one worker runs per cell and host: a second
// start for the pair logs PL014 and starts nothing. Failures of a worker
// are reported (PL015), never dropped.
//
// Threads: start, join_finished, the counts and the destructor on the GUI
// thread; the workers log from their own threads. The destructor stops
// every worker that has not connected yet and joins them all; one that has
// connected ends within its client's time-outs.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

enum class kvn_pjlink_command { none, power_on, power_off, vmute_on, vmute_off, avmute_on, avmute_off };

struct kvn_pjlink_job {
    std::string host;  // a dotted IPv4 address or a host name, narrow text
    std::string password;
    kvn_pjlink_command command = kvn_pjlink_command::none;
    int entry = 0;             // the host's position in its cell's list, from 1
    bool dry_run = false;      // only log dry_run_line once the host resolved
    std::string dry_run_line;  // UTF-8, the password masked
};

class kvn_pjlink_workers {
public:
    static constexpr int projector_port = 4352;

    explicit kvn_pjlink_workers(int port = projector_port,
                                std::chrono::milliseconds pause = std::chrono::milliseconds(100));
    ~kvn_pjlink_workers();
    kvn_pjlink_workers(const kvn_pjlink_workers&) = delete;
    kvn_pjlink_workers& operator=(const kvn_pjlink_workers&) = delete;

    // A number that tells one cell from every other.
    std::uint64_t new_owner();
    // Starts a worker for the owner's job; false (PL014 logged) while the
    // owner's worker for the same host still runs.
    bool start(std::uint64_t owner, kvn_pjlink_job job);
    // Workers started and not yet finished.
    std::size_t in_flight() const;
    // Waits up to limit for every worker to finish; true when none runs.
    bool wait_idle(std::chrono::milliseconds limit);

    // Joins the workers that have finished (the PJLink cells call it every
    // frame, so a play seldom finds any to join).
    void join_finished();

    // The PL003 line of an entry that is no projector address.
    static std::string invalid_host_line(int entry, const std::string& host);

private:
    struct worker {
        std::uint64_t owner = 0;
        std::string host;
        std::thread thread;
        bool done = false;
    };

    void run(worker& slot, const kvn_pjlink_job& job);
    // False when stopped during the pause.
    bool pause();
    bool stopped() const;
    void send(const kvn_pjlink_job& job, const std::string& address) const;

    int port_;
    std::chrono::milliseconds pause_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::list<worker> workers_;
    // The stop of the destructor, which ends the workers' pauses.
    mutable std::mutex stop_lock_;
    std::condition_variable stop_changed_;
    bool stopping_ = false;
    std::uint64_t next_owner_ = 1;
};
