/*
 * Keeps the latest levels and priorities of each source and recomputes all 512 slots from them.
 * on_data filters a packet, finds or makes its source and stores the content; on_time drops what
 * has timed out. Both finish in merge, which writes its output only after sampling and when some
 * source has levels. A refused source is noted in source_for and fetched by the caller through
 * take_limit_report.
 */
#include "net/dmx/kvn_sacn_universe_merge.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A sequence number 0..19 behind the last one is an old or repeated packet.
bool sacn_sequence_is_stale(std::uint8_t last, std::uint8_t next) {
    // The 8-bit difference handles wrap-around: last 250, next 5 gives 11, which is new. Last 10,
    // next 8 gives -2, which is stale; last 10, next 246 gives -20, which is accepted as a
    // restarted count.
    const int behind = static_cast<std::int8_t>(static_cast<std::uint8_t>(next - last));
    return behind <= 0 && behind > -20;
}

}  // namespace

kvn_sacn_universe_merge::kvn_sacn_universe_merge(std::uint16_t universe, std::int64_t now_ms)
    : universe_(universe), sampling_end_ms_(now_ms + sampling_ms) {}

bool kvn_sacn_universe_merge::on_data(const kvn_sacn_packet& packet, std::int64_t now_ms, levels& merged) {
    if (packet.preview()) return false;
    // Checked here too, so a packet that arrives after the deadline but before on_time is merged
    // at once.
    if (sampling_ && now_ms >= sampling_end_ms_) sampling_ = false;
    bool fresh = false;
    source* from = source_for(packet, now_ms, fresh);
    if (!from) return false;
    // A new source is exempt because its stored sequence is just the initial 0: a first number of
    // 240 would read as -16 and be dropped.
    if (!fresh && sacn_sequence_is_stale(from->sequence, packet.sequence)) return false;
    // Handled after the sequence check, so a late, stale termination cannot end a source that has
    // sent newer packets.
    if (packet.terminated()) {
        // Erasing from the vector leaves from dangling, so it must not be used after this. The CID
        // is passed from the packet because remove_if shifts the stored entries while comparing.
        remove(packet.cid);
        return merge(merged);
    }
    take_packet(*from, packet, now_ms);
    return merge(merged);
}

bool kvn_sacn_universe_merge::on_time(std::int64_t now_ms, levels& merged) {
    bool changed = false;
    if (sampling_ && now_ms >= sampling_end_ms_) {
        sampling_ = false;
        // The end of sampling counts as a change, so the levels gathered so far go out even if no
        // further packet comes.
        changed = true;
    }
    const auto lost = [&](const source& s) { return now_ms - s.heard_ms >= loss_ms; };
    const std::size_t before = sources_.size();
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), lost), sources_.end());
    changed = changed || sources_.size() != before;
    if (sources_.size() < source_limit) limit_reported_ = false;
    for (source& s : sources_) {
        if (s.has_slot_priorities && now_ms - s.slot_priorities_ms >= loss_ms) {
            // From here the source competes with its universe priority again, so the merge result
            // can change although no source was lost.
            s.has_slot_priorities = false;
            changed = true;
        }
    }
    return changed && merge(merged);
}

std::int64_t kvn_sacn_universe_merge::next_deadline_ms() const {
    std::int64_t next = sampling_ ? sampling_end_ms_ : INT64_MAX;
    for (const source& s : sources_) {
        next = std::min(next, s.heard_ms + loss_ms);
        if (s.has_slot_priorities) next = std::min(next, s.slot_priorities_ms + loss_ms);
    }
    return next;
}

bool kvn_sacn_universe_merge::take_limit_report() {
    // limit_hit_ marks a refusal since the last call; limit_reported_ holds back repeats until
    // on_time or remove brings the table below the limit.
    if (!limit_hit_) return false;
    limit_hit_ = false;
    if (limit_reported_) return false;
    limit_reported_ = true;
    return true;
}

kvn_sacn_universe_merge::source* kvn_sacn_universe_merge::find(const std::array<std::uint8_t, 16>& cid) {
    for (source& s : sources_)
        if (s.cid == cid) return &s;
    return nullptr;
}

kvn_sacn_universe_merge::source* kvn_sacn_universe_merge::source_for(const kvn_sacn_packet& packet, std::int64_t now_ms,
                                                                     bool& fresh) {
    if (source* known = find(packet.cid)) return known;
    // A termination from an unknown source must not create an entry.
    if (packet.terminated()) return nullptr;
    if (sources_.size() >= source_limit) {
        limit_hit_ = true;
        return nullptr;
    }
    fresh = true;
    // Growing the vector may move the entries, so source pointers obtained earlier are invalid
    // after this.
    source& made = sources_.emplace_back();
    made.cid = packet.cid;
    made.heard_ms = now_ms;
    return &made;
}

void kvn_sacn_universe_merge::take_packet(source& from, const kvn_sacn_packet& packet, std::int64_t now_ms) {
    from.sequence = packet.sequence;
    from.heard_ms = now_ms;
    // Priority packets share the sequence and silence timer with level packets but leave the
    // levels alone. A source that has sent only priorities takes no part in the merge yet.
    if (packet.start_code == kvn_sacn_packet::priority_start_code) {
        from.has_slot_priorities = true;
        from.slot_priorities_ms = now_ms;
        from.slot_priority_count = packet.slot_count;
        from.slot_priority = packet.slots;
        // Per-slot priorities run 0..200; higher values count as 200.
        for (std::uint8_t& p : from.slot_priority) p = std::min<std::uint8_t>(p, 200);
        return;
    }
    from.priority = packet.priority;
    from.has_levels = true;
    from.level_count = packet.slot_count;
    from.level = packet.slots;
}

void kvn_sacn_universe_merge::remove(const std::array<std::uint8_t, 16>& cid) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [&](const source& s) { return s.cid == cid; }),
                   sources_.end());
    if (sources_.size() < source_limit) limit_reported_ = false;
}

bool kvn_sacn_universe_merge::merge(levels& merged) const {
    if (sampling_) return false;
    bool any = false;
    for (const source& s : sources_) any = any || s.has_levels;
    if (!any) return false;
    for (std::size_t slot = 0; slot < merged.size(); ++slot) {
        // Starts below 0 so that a source with universe priority 0 can still win a slot.
        int best_priority = -1;
        std::uint8_t best_level = 0;
        for (const source& s : sources_) {
            if (!s.has_levels || slot >= s.level_count) continue;
            int priority = s.priority;
            if (s.has_slot_priorities) {
                // Slots past the end of the priority packet count as 0, so the source does not
                // supply them.
                priority = slot < s.slot_priority_count ? s.slot_priority[slot] : 0;
                if (priority == 0) continue;
            }
            // Priority 120 at level 10 beats priority 100 at level 50, giving 10; with both at 100
            // the result is 50. A winning level of 0 therefore also suppresses lower priorities.
            if (priority > best_priority || (priority == best_priority && s.level[slot] > best_level)) {
                best_priority = priority;
                best_level = s.level[slot];
            }
        }
        // A slot that no source supplies goes out as 0.
        merged[slot] = best_level;
    }
    return true;
}
