// A bounded text built without allocating, locking or consulting the
// locale, for code that runs inside a signal handler (crash reports).
// Text beyond the capacity is cut off and the cut is remembered.
//
// Threads: one object per user; every member is async-signal-safe.
#pragma once
#include <cstddef>
#include <cstdint>

class kvn_signal_safe_text {
public:
    static constexpr std::size_t capacity = 4096;

    kvn_signal_safe_text& append(const char* text);
    // The value in decimal, zero-padded to at least min_width characters
    // with the sign counted, as printf's "%0*ld" writes it.
    kvn_signal_safe_text& append_decimal(long value, int min_width = 0);
    // "0x" followed by the value in upper-case hexadecimal, zero-padded to
    // at least min_digits digits.
    kvn_signal_safe_text& append_hex(std::uintptr_t value, int min_digits = 1);

    const char* c_str() const { return buffer_; }
    std::size_t size() const { return size_; }
    // True when something did not fit.
    bool truncated() const { return truncated_; }

    // Writes the whole text, carrying on after short writes and
    // interruptions. False when the descriptor refuses it.
    bool write_to(int fd) const;

private:
    void push(char c);

    char buffer_[capacity + 1] = {};
    std::size_t size_ = 0;
    bool truncated_ = false;
};
