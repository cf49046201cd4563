#pragma once
// The records of one HAP media between its GUI thread and its decode thread:
// frames waiting to be decoded (front first, ascending), decoded frames by
// number, and spare records that are reused with their pixel buffers. All
// operations take the queues' own lock.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "media/hap/kvn_hap_decoded_frame.h"

class kvn_hap_frame_queues {
public:
    using record = std::shared_ptr<t_hap_decoded_frame>;

    // Makes a record with its pixel buffer and semaphore when no spare one is
    // left (the GUI thread's GL work).
    explicit kvn_hap_frame_queues(std::function<record()> make_record);

    // Queues every window frame neither decoded nor queued, then orders the
    // queue ascending with the window's frames first and moves the rest to
    // the spares. True when frames wait for the decode thread.
    bool schedule(const std::vector<unsigned>& window);
    // The decode thread's next record (marked taken and decoding), or null.
    // A frame decoded meanwhile sends its record back to the spares.
    record take_next();
    // Hands a record back from the decode thread: decoded, it waits for the
    // GUI thread and its semaphore is posted; failed, it goes to the spares
    // and is never marked ready.
    void finish(const record& r, bool decoded);
    // The GUI thread's wait for a frame: its decoded record, waiting at most
    // `limit` when it is queued or being decoded; null when it is not there
    // in time (the clip then keeps its last picture).
    record wait_decoded(unsigned frame, std::chrono::milliseconds limit);
    // Decoded frames outside `wanted` go to the spares.
    void release_unused(const std::set<unsigned>& wanted);

    std::size_t records_made() const;
    std::vector<unsigned> pending_frames() const;
    std::vector<unsigned> ready_frames() const;
    std::size_t spare_count() const;

private:
    record take_spare_or_make();
    bool is_known(unsigned frame) const;
    void order_pending(const std::vector<unsigned>& window);

    std::function<record()> make_record;
    mutable std::mutex lock;
    std::deque<record> pending;
    std::deque<record> spares;
    std::map<unsigned, record> ready;
    record in_decode;
    std::size_t made = 0;
};
