// kvn_position_cache<T>: the values last computed for exact positions, in a
// fixed number of slots chosen by the position's bits. A position found
// gives its value back; a new one takes its slot over, so the cache never
// grows however many positions pass through it.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T>
class kvn_position_cache {
public:
    static constexpr std::size_t slot_count = 1024;

    // The value cached for exactly x, or null.
    const T* find(double x) const {
        const slot& s = slots_[slot_of(x)];
        return s.filled && s.x == x ? &s.value : nullptr;
    }
    void store(double x, const T& value) {
        slot& s = slots_[slot_of(x)];
        if (!s.filled) ++filled_;
        s = slot{x, value, true};
    }
    void clear() {
        if (filled_ == 0) return;
        for (slot& s : slots_) s.filled = false;
        filled_ = 0;
    }
    std::size_t size() const { return filled_; }

private:
    struct slot {
        double x = 0.0;
        T value{};
        bool filled = false;
    };
    static std::size_t slot_of(double x) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        bits ^= bits >> 29;
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(bits >> 54);  // 10 bits: slot_count
    }

    std::array<slot, slot_count> slots_{};
    std::size_t filled_ = 0;
};
