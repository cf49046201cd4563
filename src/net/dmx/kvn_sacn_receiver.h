// kvn_sacn_receiver: what the sACN input does with each datagram and with
// time, apart from sockets: data packets go to the merge of each mapping
// of their universe, whose merged levels are handed to the DMX universe
// sink as one universe record; discovery packets go to the source
// detector; malformed datagrams are dropped, counted and logged ("IO031:
// Malformed sACN packet from <a.b.c.d:port> dropped: <reason>", at most
// once a second per sender).
//
// Threads: one at a time (the sACN receive thread; tests call it
// directly). The counts may be read from any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "net/dmx/kvn_sacn_source_detector.h"
#include "net/dmx/kvn_sacn_universe_merge.h"
#include "net/kvn_packet_drop_log.h"

class kvn_dmx_universe_sink;

// One pair of the mapping list: an sACN universe and the DMX receiver's
// universe index (0-based) it feeds.
struct kvn_sacn_mapping {
    std::uint16_t universe = 0;
    int universe_index = 0;
};

class kvn_sacn_receiver {
public:
    // now_ms: a steady clock in milliseconds (tests pass their own).
    kvn_sacn_receiver(kvn_dmx_universe_sink& sink, const std::vector<kvn_sacn_mapping>& mappings,
                      std::function<std::int64_t()> now_ms = {});

    // sender_address: IPv4, host byte order.
    void on_datagram(const std::uint8_t* bytes, std::size_t size, std::uint32_t sender_address, int sender_port);
    // Lost sources, lapsed priorities, ended sampling periods, expired
    // announcements: due work up to now.
    void on_time();
    // Milliseconds until on_time has work (at most `most_ms`).
    int wait_ms(int most_ms) const;

    std::uint64_t malformed_count() const { return malformed_count_.load(); }
    std::uint64_t handed_count() const { return handed_count_.load(); }
    const kvn_sacn_source_detector& detector() const { return detector_; }

private:
    struct mapped_merge {
        int universe_index;
        kvn_sacn_universe_merge merge;
    };

    void on_data(const kvn_sacn_packet& packet, std::int64_t now);
    void hand_on(int universe_index, const kvn_sacn_universe_merge::levels& levels);
    void report_limit(kvn_sacn_universe_merge& merge);

    kvn_dmx_universe_sink& sink_;
    std::function<std::int64_t()> now_ms_;
    std::vector<mapped_merge> merges_;
    kvn_sacn_source_detector detector_;
    kvn_packet_drop_log malformed_;
    std::atomic<std::uint64_t> malformed_count_{0};
    std::atomic<std::uint64_t> handed_count_{0};
};
