// kvn_audio_ring: a lock-free byte ring between one writing thread and one
// reading thread. The capacity is a power of two; a write takes what fits
// and drops the rest; a read takes what is there.
//
// Threads: write runs on one thread, read, read_available and discard_until
// on one other; write_position on either. Positions only grow, so the
// reader can drop everything written before a position the writer told it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class kvn_audio_ring {
public:
    // At least min_capacity bytes (rounded up to a power of two, at least 1),
    // zero-filled.
    explicit kvn_audio_ring(std::size_t min_capacity);
    kvn_audio_ring(const kvn_audio_ring&) = delete;
    kvn_audio_ring& operator=(const kvn_audio_ring&) = delete;

    std::size_t capacity() const { return capacity_; }

    // Writer: copies as many of the bytes as fit; returns how many.
    std::size_t write(const void* data, std::size_t bytes);
    // Writer: appends up to bytes zero bytes; returns how many.
    std::size_t write_zeros(std::size_t bytes);
    // The number of bytes written since creation.
    std::uint64_t write_position() const { return write_.load(std::memory_order_acquire); }

    // Reader: copies up to bytes bytes out; returns how many.
    std::size_t read(void* data, std::size_t bytes);
    std::size_t read_available() const;
    // Reader: hands up to bytes bytes to visit(const std::uint8_t* data,
    // std::size_t n) in place, in one or two pieces (the second after the
    // wrap), then drops them; returns how many. Pieces start at an offset
    // of the same alignment as the bytes read before them.
    template <typename Visit>
    std::size_t consume(std::size_t bytes, Visit visit);
    // Reader: drops what was written before the write position given.
    void discard_until(std::uint64_t position);

    // The smallest power of two not below value (1 for 0).
    static std::size_t round_up_pow2(std::size_t value);

private:
    template <typename Copy>
    std::size_t put(std::size_t bytes, Copy copy);

    std::size_t read_begin(std::size_t bytes, std::size_t& at, std::size_t& first) const;
    void read_end(std::size_t bytes);

    const std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> storage_;
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};

template <typename Visit>
std::size_t kvn_audio_ring::consume(std::size_t bytes, Visit visit) {
    std::size_t at = 0;
    std::size_t first = 0;
    const std::size_t n = read_begin(bytes, at, first);
    if (first) visit(storage_.get() + at, first);
    if (n > first) visit(storage_.get(), n - first);
    read_end(n);
    return n;
}
