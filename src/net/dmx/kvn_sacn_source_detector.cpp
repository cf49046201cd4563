/*
 * Assembles multi-page universe lists, one table entry per CID. Each discovery page refreshes its
 * source's time and passes through gather, which fills a working list; a finished list then
 * replaces the one universes_of returns. Entries leave the table in on_time, so the caller has to
 * run it when next_deadline_ms is reached. Times come from the caller and must share one
 * millisecond clock.
 */
#include "net/dmx/kvn_sacn_source_detector.h"

#include <algorithm>
#include <climits>

#include "foundation/report/kvn_report.h"

void kvn_sacn_source_detector::on_discovery(const kvn_sacn_packet& packet, std::int64_t now_ms) {
    auto it = sources_.find(packet.cid);
    if (it == sources_.end()) {
        if (sources_.size() >= source_limit) {
            if (!limit_reported_)
                report_peer_error("sACN: more than " + std::to_string(source_limit) +
                                  " sources announce universes; further sources are not followed");
            limit_reported_ = true;
            return;
        }
        it = sources_.emplace(packet.cid, source{}).first;
    }
    source& known = it->second;
    // Set before gather, so a page that gather rejects still keeps the source from expiring.
    known.heard_ms = now_ms;
    if (!gather(known, packet)) return;
    // Compared before the move below, which empties pages and overwrites the old list. A repeated
    // identical list logs nothing.
    const bool changed = !known.announced || known.name != packet.name || known.universes != known.pages;
    known.name = packet.name;
    known.universes = std::move(known.pages);
    known.pages.clear();
    known.announced = true;
    if (changed) KVN_INFO("sACN source added, name " + known.name + " count:" + std::to_string(count()));
}

void kvn_sacn_source_detector::on_time(std::int64_t now_ms) {
    for (auto it = sources_.begin(); it != sources_.end();) {
        // Heard at 1000, a source stays at 20999 and goes at 21000, the moment next_deadline_ms
        // names.
        if (now_ms - it->second.heard_ms < expiry_ms) {
            ++it;
            continue;
        }
        // Copied out because erase destroys the entry; count() then already leaves this source
        // out.
        const bool announced = it->second.announced;
        const std::string name = it->second.name;
        it = sources_.erase(it);
        if (announced) KVN_INFO("sACN source expired" + name + "/" + std::to_string(count()));
    }
    if (sources_.size() < source_limit) limit_reported_ = false;
}

std::int64_t kvn_sacn_source_detector::next_deadline_ms() const {
    std::int64_t next = INT64_MAX;
    for (const auto& [cid, s] : sources_) next = std::min(next, s.heard_ms + expiry_ms);
    return next;
}

std::size_t kvn_sacn_source_detector::count() const {
    return static_cast<std::size_t>(
        std::count_if(sources_.begin(), sources_.end(), [](const auto& entry) { return entry.second.announced; }));
}

std::vector<std::uint16_t> kvn_sacn_source_detector::universes_of(const std::array<std::uint8_t, 16>& cid) const {
    const auto it = sources_.find(cid);
    return it == sources_.end() ? std::vector<std::uint16_t>{} : it->second.universes;
}

bool kvn_sacn_source_detector::gather(source& into, const kvn_sacn_packet& packet) {
    // Page 0 restarts gathering at any time, also after a break.
    if (packet.page == 0) {
        into.pages.clear();
        into.next_page = 0;
    }
    // After a break next_page is -1, which no later page matches until page 0 resets it. A
    // repeated page also breaks off, but the last complete list in universes stays.
    if (into.next_page != packet.page || into.pages.size() + packet.universes.size() > universe_limit) {
        into.next_page = -1;
        into.pages.clear();
        return false;
    }
    into.pages.insert(into.pages.end(), packet.universes.begin(), packet.universes.end());
    into.next_page = packet.page + 1;
    return packet.page == packet.last_page;
}
