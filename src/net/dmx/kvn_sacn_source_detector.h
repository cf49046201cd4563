// kvn_sacn_source_detector: the sACN sources that announce their universes
// (universe discovery), logged as they appear and expire:
//   "sACN source added, name <name> count:<sources>"  when a source's
//       universe list is first complete, or its name or list changes;
//   "sACN source expired<name>/<sources left>"  20 s after its last
//       discovery page.
// A list of several pages counts once its last page arrived after all the
// others in order; a list longer than `universe_limit` is not taken. At most `source_limit` sources; further ones are
// refused (one line until the table has room again).
//
// Threads: one at a time (the sACN receive thread).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/dmx/kvn_sacn_packet.h"

class kvn_sacn_source_detector {
public:
    static constexpr std::size_t source_limit = 1024;
    static constexpr std::int64_t expiry_ms = 20000;
    // The most universes kept of one source's list; a longer list is not taken.
    static constexpr std::size_t universe_limit = 4096;

    void on_discovery(const kvn_sacn_packet& packet, std::int64_t now_ms);
    void on_time(std::int64_t now_ms);
    std::int64_t next_deadline_ms() const;

    // Sources whose universe list is complete.
    std::size_t count() const;
    // The universes a source announced (empty when unknown).
    std::vector<std::uint16_t> universes_of(const std::array<std::uint8_t, 16>& cid) const;

private:
    struct source {
        std::string name;
        std::vector<std::uint16_t> universes;  // the last complete list
        bool announced = false;
        std::vector<std::uint16_t> pages;  // the list being gathered
        int next_page = 0;                 // -1: gathering broke off
        std::int64_t heard_ms = 0;
    };

    // Gathers one page; true when the list is complete with it.
    static bool gather(source& into, const kvn_sacn_packet& packet);

    std::map<std::array<std::uint8_t, 16>, source> sources_;
    bool limit_reported_ = false;
};
