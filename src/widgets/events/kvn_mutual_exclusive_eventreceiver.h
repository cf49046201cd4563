// kvn_mutual_exclusive_eventreceiver<E>: a receiver of the main canvas's
// events of type E that can take exclusive delivery or listen in the
// background.
//
// Per event type there is one exclusive queue (the receivers that took
// exclusive delivery, the most recent at the front; a receiver may stand in
// it more than once) and one set of background receivers (ordered by object
// identity), which get every event that no exclusive receiver consumed.
// Sliders and spin controls grab while the pointer is over them, combo
// boxes while their list is open; the keyboard receiver and the playlist
// listen in the background. A receiver leaves both containers when it is
// destroyed, so a destroyed receiver is never called.
//
// Threads: GUI thread only; the containers have no lock.
#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <set>

#include "widgets/events/kvn_eventreceiver.h"

template <class E>
class kvn_mutual_exclusive_eventreceiver : public kvn_eventreceiver<E> {
public:
    using receiver_queue = std::deque<kvn_mutual_exclusive_eventreceiver*>;
    using receiver_set = std::set<kvn_mutual_exclusive_eventreceiver*>;

    kvn_mutual_exclusive_eventreceiver() {
        // Made before the first receiver, the containers outlive every
        // receiver, static ones included.
        exclusive_queue();
        background_receivers();
    }
    ~kvn_mutual_exclusive_eventreceiver() override {
        release();
        background_receivers().erase(this);
    }
    kvn_mutual_exclusive_eventreceiver(const kvn_mutual_exclusive_eventreceiver&) = delete;
    kvn_mutual_exclusive_eventreceiver& operator=(const kvn_mutual_exclusive_eventreceiver&) = delete;

    // Puts this receiver at the front of the exclusive queue, unless it is
    // there already; an older entry further back stays.
    void grab() {
        receiver_queue& queue = exclusive_queue();
        if (queue.empty() || queue.front() != this) queue.push_front(this);
    }
    // Removes every entry of this receiver; the others keep their order.
    void release() { release_counted(); }
    // The same, returning how many entries were removed.
    std::size_t release_counted() {
        receiver_queue& queue = exclusive_queue();
        const auto kept_end = std::remove(queue.begin(), queue.end(), this);
        const auto removed = static_cast<std::size_t>(queue.end() - kept_end);
        queue.erase(kept_end, queue.end());
        return removed;
    }
    bool has_exclusive() const {
        const receiver_queue& queue = exclusive_queue();
        return !queue.empty() && queue.front() == this;
    }
    void add_background_receiver() { background_receivers().insert(this); }

    static receiver_queue& exclusive_queue() {
        static receiver_queue queue;
        return queue;
    }
    static receiver_set& background_receivers() {
        static receiver_set receivers;
        return receivers;
    }
};
