// E1.31 datagrams built byte by byte for the sACN tests, and a DMX universe
// sink that records what it is handed.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/dmx/kvn_dmx_universe_sink.h"

namespace kvn_test {

using sacn_cid = std::array<std::uint8_t, 16>;

// Datagrams are built in two steps: sacn_root lays down the root layer and the start of the
// framing layer, then sacn_data::bytes or sacn_discovery fills in the rest at fixed offsets. The
// total size must be known at the start, since the layer lengths are taken from it. Sources are
// told apart by the last CID byte, set here. On the other side recording_universe_sink copies what
// a receiver hands out, under a lock, for the test to read.
inline sacn_cid sacn_cid_of(std::uint8_t n) {
    sacn_cid cid{};
    cid.fill(0xC0);
    cid[15] = n;
    return cid;
}

// Writes the low 16 bits with the high byte first, so 0x7FFF becomes 7F FF. The vector is not
// grown: at + 1 must lie inside it.
inline void sacn_put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

inline void sacn_put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    sacn_put16(bytes, at, value >> 16);
    sacn_put16(bytes, at + 2, value & 0xFFFF);
}

// Flags 0x7 and the length of the PDU from `at` to the end.
inline void sacn_put_pdu_length(std::vector<std::uint8_t>& bytes, std::size_t at) {
    sacn_put16(bytes, at, 0x7000 | (bytes.size() - at));
}

// Needs at least 44 bytes, or more with a name. Both lengths run to the end of the vector, so a
// caller that appends bytes must write them again.
inline std::vector<std::uint8_t> sacn_root(std::size_t size, std::uint32_t vector, const sacn_cid& cid,
                                           const std::string& name) {
    std::vector<std::uint8_t> bytes(size, 0);
    sacn_put16(bytes, 0, 0x0010);
    const char id[] = "ASC-E1.17";
    for (std::size_t i = 0; i < 9; ++i) bytes[4 + i] = static_cast<std::uint8_t>(id[i]);
    sacn_put_pdu_length(bytes, 16);
    sacn_put32(bytes, 18, vector);
    for (std::size_t i = 0; i < 16; ++i) bytes[22 + i] = cid[i];
    sacn_put_pdu_length(bytes, 38);
    // Stops at 64 bytes, so a long name ends at offset 107 and leaves the priority at 108 alone.
    for (std::size_t i = 0; i < name.size() && i < 64; ++i) bytes[44 + i] = static_cast<std::uint8_t>(name[i]);
    return bytes;
}

// The defaults make a valid packet with 512 slots, so a test sets just the fields it is about. No
// value is checked, which lets tests build priority 201 or universe 0.
struct sacn_data {
    sacn_cid cid = sacn_cid_of(1);
    std::string name = "console";
    std::uint8_t priority = 100;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 1;
    std::uint8_t start_code = 0x00;
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(512, 0);

    std::vector<std::uint8_t> bytes() const {
        // 126 bytes come before the slots, so a full universe makes 638.
        std::vector<std::uint8_t> out = sacn_root(126 + slots.size(), 0x00000004, cid, name);
        sacn_put32(out, 40, 0x00000002);
        out[108] = priority;
        out[111] = sequence;
        out[112] = options;
        sacn_put16(out, 113, universe);
        sacn_put_pdu_length(out, 115);
        out[117] = 0x02;
        out[118] = 0xA1;
        sacn_put16(out, 121, 1);
        // One more than the slots, for the start code: 512 slots give 513.
        sacn_put16(out, 123, slots.size() + 1);
        out[125] = start_code;
        for (std::size_t i = 0; i < slots.size(); ++i) out[126 + i] = slots[i];
        return out;
    }
};

// Lists the universes from offset 120, two bytes for each, in the order given.
inline std::vector<std::uint8_t> sacn_discovery(const sacn_cid& cid, const std::string& name, std::uint8_t page,
                                                std::uint8_t last_page, const std::vector<std::uint16_t>& universes) {
    std::vector<std::uint8_t> out = sacn_root(120 + 2 * universes.size(), 0x00000008, cid, name);
    sacn_put32(out, 40, 0x00000002);
    sacn_put_pdu_length(out, 112);
    sacn_put32(out, 114, 0x00000001);
    out[118] = page;
    out[119] = last_page;
    for (std::size_t i = 0; i < universes.size(); ++i) sacn_put16(out, 120 + 2 * i, universes[i]);
    return out;
}

// Records every universe it is handed (any thread).
class recording_universe_sink : public kvn_dmx_universe_sink {
public:
    struct handed {
        int universe_index;
        std::array<std::uint8_t, 516> record;
    };

    // The record must have 516 readable bytes. They are copied here, so the caller's buffer need
    // not outlive the call.
    void on_dmx_universe(int universe_index, const std::uint8_t* record) override {
        std::lock_guard guard(lock_);
        handed entry{universe_index, {}};
        std::copy(record, record + 516, entry.record.begin());
        handed_.push_back(entry);
        changed_.notify_all();
    }

    // Returns a copy, so the test can walk it while other threads go on adding.
    std::vector<handed> all() const {
        std::lock_guard guard(lock_);
        return handed_;
    }

    std::size_t count() const {
        std::lock_guard guard(lock_);
        return handed_.size();
    }

    // The last universe handed (all 0 before any).
    handed last() const {
        std::lock_guard guard(lock_);
        return handed_.empty() ? handed{-1, {}} : handed_.back();
    }

    // Waits until `count` universes were handed (false on time-out).
    bool wait_for(std::size_t count, std::chrono::milliseconds most = std::chrono::seconds(5)) {
        // The predicate is checked before waiting, so universes handed earlier count too.
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, most, [&] { return handed_.size() >= count; });
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<handed> handed_;
};

}  // namespace kvn_test
