// PacketBuffer: a ring of 300 demultiplexed packets of one stream. It owns a
// reference to every stored packet; pushing into a full ring drops the
// oldest. Popped packets are the caller's to release (av_packet_free).
//
// Threads: used by one decoding core, which has no lock of its own; the
// core's owner keeps reading, decoding and seeking from overlapping.
#pragma once
#include <array>
#include <cstddef>

struct AVPacket;

class PacketBuffer {
public:
    static constexpr std::size_t capacity = 300;

    PacketBuffer() = default;
    ~PacketBuffer();
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    // Takes over the packet's data (the caller's packet is left blank);
    // true when the ring was full and its oldest packet was dropped.
    bool push(AVPacket* packet);
    AVPacket* pop();
    void pop_discard();
    AVPacket* front() const;
    void clear();
    std::size_t count() const { return count_; }

private:
    struct Slot {
        bool in_use = false;
        AVPacket* packet = nullptr;
    };
    std::array<Slot, capacity> slots_{};
    std::size_t read_ = 0;
    std::size_t write_ = 0;
    std::size_t count_ = 0;
};
