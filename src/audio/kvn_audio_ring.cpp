/*
 * Moves bytes through a buffer addressed by two growing counters: write_ - read_ is the fill
 * level, and a counter masked with capacity_ - 1 is the storage offset. Both write methods go
 * through put, and read goes through consume. Each side stores only its own counter, with release,
 * and loads the other's with acquire, so the bytes are in place before the other side sees the new
 * position.
 */
#include "audio/kvn_audio_ring.h"

#include <algorithm>
#include <cstring>

kvn_audio_ring::kvn_audio_ring(std::size_t min_capacity)
    : capacity_(round_up_pow2(min_capacity)), storage_(new std::uint8_t[capacity_]()) {}

// 1000 gives 1024, and 1024 stays as it is. The masking elsewhere works only with a power of two.
std::size_t kvn_audio_ring::round_up_pow2(std::size_t value) {
    std::size_t p = 1;
    while (p < value) p <<= 1;
    return p;
}

template <typename Copy>
std::size_t kvn_audio_ring::put(std::size_t bytes, Copy copy) {
    const std::uint64_t w = write_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    // With capacity 8, w = 14 and r = 10 the room is 4 and at is 6: of 5 bytes 4 are taken, 2 at
    // offset 6 and 2 at the start.
    const std::size_t room = capacity_ - static_cast<std::size_t>(w - r);
    const std::size_t n = std::min(bytes, room);
    const std::size_t at = static_cast<std::size_t>(w) & (capacity_ - 1);
    const std::size_t first = std::min(n, capacity_ - at);
    copy(storage_.get() + at, 0, first);
    copy(storage_.get(), first, n - first);
    write_.store(w + n, std::memory_order_release);
    return n;
}

std::size_t kvn_audio_ring::write(const void* data, std::size_t bytes) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    return put(bytes, [from](std::uint8_t* to, std::size_t offset, std::size_t n) {
        // put also calls this for an empty piece, and memcpy must not get a null pointer even for
        // 0 bytes.
        if (n) std::memcpy(to, from + offset, n);
    });
}

std::size_t kvn_audio_ring::write_zeros(std::size_t bytes) {
    return put(bytes, [](std::uint8_t* to, std::size_t, std::size_t n) {
        if (n) std::memset(to, 0, n);
    });
}

std::size_t kvn_audio_ring::read_available() const {
    return static_cast<std::size_t>(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

// Does not move read_, so the writer still counts these bytes as occupied and cannot overwrite
// them before read_end.
std::size_t kvn_audio_ring::read_begin(std::size_t bytes, std::size_t& at, std::size_t& first) const {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = write_.load(std::memory_order_acquire);
    const std::size_t n = std::min(bytes, static_cast<std::size_t>(w - r));
    at = static_cast<std::size_t>(r) & (capacity_ - 1);
    first = std::min(n, capacity_ - at);
    return n;
}

void kvn_audio_ring::read_end(std::size_t bytes) {
    read_.store(read_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
}

std::size_t kvn_audio_ring::read(void* data, std::size_t bytes) {
    auto* to = static_cast<std::uint8_t*>(data);
    // to is captured by reference so that the piece after the wrap continues where the first
    // ended.
    return consume(bytes, [&to](const std::uint8_t* from, std::size_t n) {
        std::memcpy(to, from, n);
        to += n;
    });
}

void kvn_audio_ring::discard_until(std::uint64_t position) {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = write_.load(std::memory_order_acquire);
    // Capped at w so read_ cannot overtake write_; a position already passed is ignored, as read_
    // must not go back.
    const std::uint64_t target = std::min(position, w);
    if (target > r) read_.store(target, std::memory_order_release);
}
