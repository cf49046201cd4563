// kvn_osc_clip_sync: the clip positions a slave machine received from its
// master, one record per clip address "/kvn/track/N/layer/M/clip/position"
// (N, M from 1): a queue of positions (0..1), one per time signal, and the
// speed and step (the fraction of the media one output frame advances at
// speed 1) last reported.
//
// A clip asks once per frame for its position: the oldest queued position
// (older ones dropped, the last one kept) plus the lead of as many frames
// as the longest queue it has seen. The queues hold at most
// max_queued_positions positions and the longest-queue count never passes
// that either, so a layer that asks for nothing cannot grow its record;
// the table holds at most the records the caller allows (tracks x layers).
//
// Threads: every call takes the table's lock (the GUI thread receives and
// the clips ask on the GUI thread, the lock keeps them whole regardless).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class kvn_osc_clip_sync {
public:
    static constexpr std::size_t max_queued_positions = 8;
    static constexpr double no_position = -33.0;

    struct report {
        std::string address;
        double position = 0.0;
        double speed = 0.0;
        double step = 0.0;
    };

    // Queues one time signal's reports. Addresses that are not clip
    // positions are skipped; new records past max_records are not made.
    // Returns the number of reports taken.
    std::size_t receive(const std::vector<report>& reports, std::size_t max_records);
    // The position the clip at address shows this frame, or no_position.
    double position(const std::string& address);
    void remove(const std::string& address);
    void clear();

    std::size_t size() const;
    // The record's queued positions (0 without a record).
    std::size_t queued(const std::string& address) const;

    // True for "/kvn/track/N/layer/M/clip/position" with N and M whole
    // numbers from 1 on.
    static bool is_clip_position_address(const std::string& address);

private:
    struct record {
        std::uint64_t longest_queue = 0;
        double speed = 0.0;
        double step = 0.0;
        std::deque<double> positions;
    };

    mutable std::mutex lock_;
    std::map<std::string, record> records_;
};
