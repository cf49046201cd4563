// kvn_osc_pinger: a slave's echo times to its master. While this machine
// follows a master, step() (once per frame) asks for a ping every
// interval; the pinger's own thread sends it (timeout 1 s) and appends the
// echo time to the ping list. A ping that times out or fails adds nothing;
// when no ICMP socket may be opened here that is logged once (IO036) and
// no ping is tried again.
//
// Threads: step on one thread (the GUI thread); the pinging on the pinger's
// thread, joined by the destructor.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class kvn_osc_ping_list;

class kvn_osc_pinger {
public:
    static constexpr std::chrono::milliseconds interval{2000};
    static constexpr std::chrono::milliseconds timeout{1000};

    // pings: where the echo times go; it must outlive the pinger.
    explicit kvn_osc_pinger(kvn_osc_ping_list& pings);
    ~kvn_osc_pinger();
    kvn_osc_pinger(const kvn_osc_pinger&) = delete;
    kvn_osc_pinger& operator=(const kvn_osc_pinger&) = delete;

    // master: the dotted address of the master, empty for none. The first
    // step that has a master starts the interval.
    void step(const std::string& master);
    // Pings handed to the thread so far, and those it finished.
    int requested() const;
    int finished() const;

private:
    void run();
    void ping(std::uint32_t address);

    kvn_osc_ping_list& pings_;
    std::optional<std::chrono::steady_clock::time_point> last_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::optional<std::uint32_t> wanted_;
    bool busy_ = false;
    bool stopping_ = false;
    bool unavailable_ = false;
    int requested_ = 0;
    int finished_ = 0;
    std::uint16_t sequence_ = 0;
    std::thread thread_;
};
