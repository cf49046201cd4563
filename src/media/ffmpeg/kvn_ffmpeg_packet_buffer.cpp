/*
 * Moves packets through a fixed ring: read_ marks the oldest packet, write_ the slot filled next.
 * The two are equal both when the ring is empty and when it is full, so count_ tells these apart.
 */
#include "media/ffmpeg/kvn_ffmpeg_packet_buffer.h"

extern "C" {
#include <libavcodec/packet.h>
}

PacketBuffer::~PacketBuffer() { clear(); }

bool PacketBuffer::push(AVPacket* packet) {
    AVPacket* stored = av_packet_alloc();
    av_packet_move_ref(stored, packet);
    const bool dropped = count_ == capacity;
    Slot& slot = slots_[write_];
    if (dropped) {
        // The ring is full, so write_ equals read_ and this slot holds the oldest packet. read_
        // steps past it (299 wraps to 0) and count_ stays.
        av_packet_free(&slot.packet);
        read_ = (read_ + 1) % capacity;
    } else {
        ++count_;
    }
    slot.packet = stored;
    slot.in_use = true;
    write_ = (write_ + 1) % capacity;
    return dropped;
}

AVPacket* PacketBuffer::pop() {
    if (count_ == 0) return nullptr;
    Slot& slot = slots_[read_];
    AVPacket* packet = slot.packet;
    slot.packet = nullptr;
    slot.in_use = false;
    read_ = (read_ + 1) % capacity;
    --count_;
    return packet;
}

void PacketBuffer::pop_discard() {
    AVPacket* packet = pop();
    av_packet_free(&packet);
}

AVPacket* PacketBuffer::front() const { return count_ == 0 ? nullptr : slots_[read_].packet; }

void PacketBuffer::clear() {
    for (Slot& slot : slots_) {
        if (slot.in_use) av_packet_free(&slot.packet);
        slot.in_use = false;
    }
    read_ = write_ = count_ = 0;
}
