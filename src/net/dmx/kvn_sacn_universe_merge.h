// kvn_sacn_universe_merge: the sources of one sACN universe merged into one
// set of levels. Per slot the highest priority wins: a source's universe
// priority, or while it sends them its per-slot priorities (start code
// 0xDD, 0 = slot not sourced); equal priorities take the highest level.
//
// For the first 1.5 s (the sampling period) sources are gathered and
// nothing is handed on. Preview data is ignored. A source ends on a
// stream-terminated packet or after 2.5 s of silence; its per-slot
// priorities lapse after 2.5 s without one. When the last source ends the
// levels are not handed on again, so the receiver holds them. A packet
// whose sequence number is 0..19 behind the source's last is dropped. At
// most `source_limit` sources; further ones are refused until one ends.
//
// Threads: one at a time (the sACN receive thread).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "net/dmx/kvn_sacn_packet.h"

class kvn_sacn_universe_merge {
public:
    static constexpr std::size_t source_limit = 64;
    static constexpr std::int64_t sampling_ms = 1500;
    static constexpr std::int64_t loss_ms = 2500;

    using levels = std::array<std::uint8_t, 512>;

    kvn_sacn_universe_merge(std::uint16_t universe, std::int64_t now_ms);

    std::uint16_t universe() const { return universe_; }

    // A data packet of this universe. True when `merged` holds levels to hand on.
    bool on_data(const kvn_sacn_packet& packet, std::int64_t now_ms, levels& merged);
    // Sources lost, per-slot priorities lapsed, the sampling period over.
    // True when `merged` holds levels to hand on.
    bool on_time(std::int64_t now_ms, levels& merged);
    // When on_time has something to do next (INT64_MAX: nothing).
    std::int64_t next_deadline_ms() const;

    std::size_t source_count() const { return sources_.size(); }
    // True once after a source was refused for the limit; false again
    // until the sources drop below the limit.
    bool take_limit_report();

private:
    struct source {
        std::array<std::uint8_t, 16> cid{};
        std::uint8_t priority = 0;
        std::uint8_t sequence = 0;
        std::int64_t heard_ms = 0;
        bool has_levels = false;
        std::size_t level_count = 0;
        levels level{};
        bool has_slot_priorities = false;
        std::int64_t slot_priorities_ms = 0;
        std::size_t slot_priority_count = 0;
        levels slot_priority{};
    };

    source* find(const std::array<std::uint8_t, 16>& cid);
    // The packet's source, made when new; null when refused for the limit.
    source* source_for(const kvn_sacn_packet& packet, std::int64_t now_ms, bool& fresh);
    void take_packet(source& from, const kvn_sacn_packet& packet, std::int64_t now_ms);
    void remove(const std::array<std::uint8_t, 16>& cid);
    // Merges into `merged`; false when no source has levels or sampling goes on.
    bool merge(levels& merged) const;

    std::uint16_t universe_;
    std::int64_t sampling_end_ms_;
    bool sampling_ = true;
    std::vector<source> sources_;
    bool limit_hit_ = false;
    bool limit_reported_ = false;
};
