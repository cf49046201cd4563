/*
 * Moves shared frame records round a cycle: schedule queues them in pending, take_next hands one
 * to the decoder, finish files it under ready or returns it to spares, and release_unused sends
 * decoded ones back for reuse. One mutex guards the containers. It is not recursive, so is_known
 * and order_pending rely on the caller holding it, while take_spare_or_make must be called without
 * it.
 */
#include "media/hap/kvn_hap_frame_queues.h"

#include <algorithm>
#include <thread>
#include <utility>

kvn_hap_frame_queues::kvn_hap_frame_queues(std::function<record()> make_record) : make_record(std::move(make_record)) {}

bool kvn_hap_frame_queues::is_known(unsigned frame) const {
    if (ready.count(frame) != 0) return true;
    if (in_decode && static_cast<unsigned>(in_decode->frame) == frame) return true;
    return std::any_of(pending.begin(), pending.end(),
                       [frame](const record& r) { return static_cast<unsigned>(r->frame) == frame; });
}

kvn_hap_frame_queues::record kvn_hap_frame_queues::take_spare_or_make() {
    {
        std::lock_guard guard(lock);
        if (!spares.empty()) {
            record r = std::move(spares.front());
            spares.pop_front();
            return r;
        }
    }
    // Runs without the lock, so the decode thread can still take and finish records while a new
    // one is being made.
    record r = make_record();
    std::lock_guard guard(lock);
    ++made;
    return r;
}

bool kvn_hap_frame_queues::schedule(const std::vector<unsigned>& window) {
    for (unsigned frame : window) {
        {
            std::lock_guard guard(lock);
            // Looking again for each entry also absorbs duplicates: with a window of {5, 5, 5} the
            // first 5 is queued and the other two are skipped.
            if (is_known(frame)) continue;
        }
        record r = take_spare_or_make();
        r->frame = static_cast<std::int32_t>(frame);
        // A spare still carries the flags of its previous use.
        r->taken = r->decoded = r->decoding = false;
        std::lock_guard guard(lock);
        pending.push_back(std::move(r));
    }
    std::lock_guard guard(lock);
    order_pending(window);
    return !pending.empty();
}

void kvn_hap_frame_queues::order_pending(const std::vector<unsigned>& window) {
    const std::set<unsigned> wanted(window.begin(), window.end());
    std::sort(pending.begin(), pending.end(), [](const record& a, const record& b) {
        return static_cast<unsigned>(a->frame) < static_cast<unsigned>(b->frame);
    });
    // Being stable, the partition keeps the ascending order: pending 9, 2, 7 with a window of {9,
    // 2} sorts to 2, 7, 9, then leaves 2, 9 queued and sends 7 to the spares.
    const auto split = std::stable_partition(pending.begin(), pending.end(), [&wanted](const record& r) {
        return wanted.count(static_cast<unsigned>(r->frame)) != 0;
    });
    for (auto it = split; it != pending.end(); ++it) spares.push_back(std::move(*it));
    pending.erase(split, pending.end());
}

kvn_hap_frame_queues::record kvn_hap_frame_queues::take_next() {
    std::lock_guard guard(lock);
    while (!pending.empty()) {
        record r = std::move(pending.front());
        pending.pop_front();
        if (ready.count(static_cast<unsigned>(r->frame)) != 0) {
            spares.push_back(std::move(r));
            continue;
        }
        r->taken = true;
        r->decoding = true;
        // The record is now in neither pending nor ready, so this reference is what keeps is_known
        // true for the frame, which stops schedule queueing it twice and wait_decoded giving up
        // early.
        in_decode = r;
        return r;
    }
    return nullptr;
}

void kvn_hap_frame_queues::finish(const record& r, bool decoded) {
    std::lock_guard guard(lock);
    if (in_decode == r) in_decode.reset();
    r->decoding = false;
    r->decoded = decoded;
    if (!decoded) {
        // The frame becomes unknown again, so a waiter gets null at its next look and a later
        // schedule can queue it anew.
        spares.push_back(r);
        return;
    }
    ready[static_cast<unsigned>(r->frame)] = r;
    if (r->ready) r->ready->release();
}

kvn_hap_frame_queues::record kvn_hap_frame_queues::wait_decoded(unsigned frame, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        {
            // The lock is held for the lookup only, since finish needs it to deliver the frame
            // during the sleep. The deadline is tested after the lookup, so even a limit of 0
            // returns a frame that is already decoded.
            std::lock_guard guard(lock);
            if (auto it = ready.find(frame); it != ready.end()) return it->second;
            if (!is_known(frame)) return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void kvn_hap_frame_queues::release_unused(const std::set<unsigned>& wanted) {
    std::lock_guard guard(lock);
    for (auto it = ready.begin(); it != ready.end();) {
        if (wanted.count(it->first) != 0) {
            ++it;
            continue;
        }
        spares.push_back(std::move(it->second));
        it = ready.erase(it);
    }
}

std::size_t kvn_hap_frame_queues::records_made() const {
    std::lock_guard guard(lock);
    return made;
}

std::vector<unsigned> kvn_hap_frame_queues::pending_frames() const {
    std::lock_guard guard(lock);
    std::vector<unsigned> out;
    for (const record& r : pending) out.push_back(static_cast<unsigned>(r->frame));
    return out;
}

std::vector<unsigned> kvn_hap_frame_queues::ready_frames() const {
    std::lock_guard guard(lock);
    std::vector<unsigned> out;
    for (const auto& [frame, r] : ready) out.push_back(frame);
    return out;
}

std::size_t kvn_hap_frame_queues::spare_count() const {
    std::lock_guard guard(lock);
    return spares.size();
}
