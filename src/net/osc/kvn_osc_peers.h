// kvn_osc_peers: the other machines of a synchronised show, told apart by
// IPv4 address (host order). A peer whose address is lower than the one
// this machine reaches it from leads (a master), a higher one follows (a
// slave), the same address is this machine's own broadcast. Each new peer
// is logged once ("OSC broadcast: found master: a.b.c.d", "... found
// slave: ..."); the master is the lowest lower peer seen, so a later lower
// peer that is not below the master is only a sign of life.
//
// This machine follows its master while the master was heard within the
// last silent_frames frames; the master is never forgotten in the process.
//
// Threads: the GUI thread classifies; master() may be read from any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class kvn_osc_peers {
public:
    static constexpr int silent_frames = 100;

    // +1 master, -1 slave, 0 this machine. local_address: the address this
    // machine reaches sender from (asked only for a new peer).
    int classify(std::uint32_t sender, const std::function<std::uint32_t(std::uint32_t)>& local_address);

    // The master's address, empty before one was found.
    std::string master() const;
    std::optional<std::uint32_t> master_number() const;
    // The master while it was heard at most silent_frames frames ago.
    std::string master_address(int frames_since_time_signal) const;

    static std::string dotted(std::uint32_t address);

private:
    mutable std::mutex lock_;
    std::map<std::uint32_t, std::uint32_t> local_for_peer_;
    std::optional<std::uint32_t> master_;
};
