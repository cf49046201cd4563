/*
 * Hands packets between threads by swapping whole containers under one lock. The byte total rises
 * with each accepted packet and returns to zero when the queue is emptied, so it matches what the
 * queue holds.
 */
#include "net/osc/kvn_osc_incoming_queue.h"

#include <new>

#include "foundation/report/kvn_report.h"

// The copy is made before locking, so a slow allocation holds up no other thread.
bool kvn_osc_incoming_queue::push(const char* data, std::size_t size, const IpEndpointName& sender) {
    std::vector<char> copy;
    try {
        copy.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        KVN_INFO("IO013: No memory left to create osc packet");
        return false;
    }
    std::lock_guard guard(lock_);
    // The total never passes the bound, so this subtraction cannot wrap. With 10 bytes left, a
    // packet of 10 enters and one of 11 is dropped.
    if (size > byte_bound_ - bytes_) {
        ++dropped_;
        return false;
    }
    packets_.push_back({std::move(copy), sender});
    bytes_ += size;
    return true;
}

std::deque<kvn_osc_received_packet> kvn_osc_incoming_queue::take_all() {
    std::deque<kvn_osc_received_packet> taken;
    std::lock_guard guard(lock_);
    taken.swap(packets_);
    bytes_ = 0;
    return taken;
}

std::uint64_t kvn_osc_incoming_queue::take_dropped_count() {
    std::lock_guard guard(lock_);
    const std::uint64_t dropped = dropped_;
    dropped_ = 0;
    return dropped;
}

std::size_t kvn_osc_incoming_queue::packet_count() const {
    std::lock_guard guard(lock_);
    return packets_.size();
}
