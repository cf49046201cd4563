/*
 * Routes decoded sACN packets and the passing of time to one merge per mapping and to the source
 * detector, and hands changed levels to the sink. Datagrams come in through on_datagram(), and
 * on_time() does the work that falls due without one. The caller sleeps for wait_ms() and then
 * calls on_time(). Merges and detector have no lock, so these calls must not overlap; just the two
 * counters are atomic.
 */
#include "net/dmx/kvn_sacn_receiver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>

#include "foundation/report/kvn_report.h"
#include "net/dmx/kvn_dmx_universe_sink.h"

namespace {

std::int64_t sacn_receiver_steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The record size the sink expects; what the levels do not fill stays 0.
constexpr std::size_t sacn_record_bytes = 516;

}  // namespace

kvn_sacn_receiver::kvn_sacn_receiver(kvn_dmx_universe_sink& sink, const std::vector<kvn_sacn_mapping>& mappings,
                                     std::function<std::int64_t()> now_ms)
    : sink_(sink), now_ms_(now_ms ? std::move(now_ms) : sacn_receiver_steady_ms), malformed_("IO031", "sACN", now_ms_) {
    const std::int64_t now = now_ms_();
    merges_.reserve(mappings.size());
    // A universe that is mapped twice gets two separate merges, each feeding its own receiver
    // universe.
    for (const kvn_sacn_mapping& m : mappings) merges_.push_back({m.universe_index, {m.universe, now}});
}

void kvn_sacn_receiver::on_datagram(const std::uint8_t* bytes, std::size_t size, std::uint32_t sender_address,
                                    int sender_port) {
    const kvn_sacn_packet packet = kvn_sacn_packet::read(bytes, size);
    const std::int64_t now = now_ms_();
    switch (packet.type) {
        case kvn_sacn_packet::kind::malformed:
            ++malformed_count_;
            // Counted each time, while the log itself limits how often a sender is written about.
            malformed_.report(sender_address, sender_port, packet.reason);
            return;
        case kvn_sacn_packet::kind::data: on_data(packet, now); return;
        case kvn_sacn_packet::kind::discovery: detector_.on_discovery(packet, now); return;
        case kvn_sacn_packet::kind::sync: return;
    }
}

void kvn_sacn_receiver::on_time() {
    const std::int64_t now = now_ms_();
    kvn_sacn_universe_merge::levels merged{};
    for (mapped_merge& m : merges_)
        if (m.merge.on_time(now, merged)) hand_on(m.universe_index, merged);
    detector_.on_time(now);
}

int kvn_sacn_receiver::wait_ms(int most_ms) const {
    std::int64_t next = detector_.next_deadline_ms();
    for (const mapped_merge& m : merges_) next = std::min(next, m.merge.next_deadline_ms());
    // INT64_MAX means that nothing is pending, so the longest wait applies.
    if (next == INT64_MAX) return most_ms;
    const std::int64_t wait = next - now_ms_();
    // With most_ms 1000 and the time at 4800, a deadline of 5000 gives 200, one of 4700 gives 0
    // and one of 9000 gives 1000. Clamping comes before the cast, so the value fits an int.
    return static_cast<int>(std::clamp<std::int64_t>(wait, 0, most_ms));
}

void kvn_sacn_receiver::on_data(const kvn_sacn_packet& packet, std::int64_t now) {
    kvn_sacn_universe_merge::levels merged{};
    for (mapped_merge& m : merges_) {
        // The loop goes on after a match, because several mappings may share a universe. Data for
        // a universe without a mapping is dropped without being counted.
        if (m.merge.universe() != packet.universe) continue;
        if (m.merge.on_data(packet, now, merged)) hand_on(m.universe_index, merged);
        report_limit(m.merge);
    }
}

// The record lives on the stack, so its pointer is valid just during the sink's call; a sink has
// to copy what it wants to keep.
void kvn_sacn_receiver::hand_on(int universe_index, const kvn_sacn_universe_merge::levels& levels) {
    std::array<std::uint8_t, sacn_record_bytes> record{};
    std::memcpy(record.data(), levels.data(), levels.size());
    ++handed_count_;
    sink_.on_dmx_universe(universe_index, record.data());
}

void kvn_sacn_receiver::report_limit(kvn_sacn_universe_merge& merge) {
    if (merge.take_limit_report())
        report_peer_error("sACN: more than " + std::to_string(kvn_sacn_universe_merge::source_limit) +
                          " sources on universe " + std::to_string(merge.universe()) +
                          "; further sources are not merged");
}
