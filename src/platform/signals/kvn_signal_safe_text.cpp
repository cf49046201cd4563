/*
 * Builds text in a fixed buffer and sends it out with plain write calls, using no heap or stdio.
 * Characters enter through push, which keeps the text terminated and records truncation, so
 * appends can be chained without a check after each. Numbers are split into digits backwards and
 * then pushed in reverse.
 */
#include "platform/signals/kvn_signal_safe_text.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Digits of magnitude, least significant first; returns their count.
int reversed_digits(std::uintmax_t magnitude, unsigned base, char* out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    int count = 0;
    // Runs at least once, so that zero yields the digit "0".
    do {
        out[count++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    return count;
}

}  // namespace

void kvn_signal_safe_text::push(char c) {
    // At capacity the terminator sits at buffer_[capacity], so the buffer must hold one byte more
    // than capacity.
    if (size_ == capacity) {
        truncated_ = true;
        return;
    }
    buffer_[size_++] = c;
    buffer_[size_] = '\0';
}

kvn_signal_safe_text& kvn_signal_safe_text::append(const char* text) {
    if (!text) return *this;
    while (*text) push(*text++);
    return *this;
}

kvn_signal_safe_text& kvn_signal_safe_text::append_decimal(long value, int min_width) {
    const bool negative = value < 0;
    // Taken in unsigned arithmetic so that the most negative value works too.
    const std::uintmax_t magnitude =
        negative ? std::uintmax_t(0) - static_cast<std::uintmax_t>(value) : static_cast<std::uintmax_t>(value);
    char digits[32];
    const int count = reversed_digits(magnitude, 10, digits);
    if (negative) push('-');
    // The sign counts towards the width: -42 at width 5 gives "-0042".
    for (int pad = count + (negative ? 1 : 0); pad < min_width; ++pad) push('0');
    for (int i = count - 1; i >= 0; --i) push(digits[i]);
    return *this;
}

kvn_signal_safe_text& kvn_signal_safe_text::append_hex(std::uintptr_t value, int min_digits) {
    char digits[32];
    const int count = reversed_digits(value, 16, digits);
    append("0x");
    // The prefix does not count here: 31 with four digits gives "0x001F".
    for (int pad = count; pad < min_digits; ++pad) push('0');
    for (int i = count - 1; i >= 0; --i) push(digits[i]);
    return *this;
}

bool kvn_signal_safe_text::write_to(int fd) const {
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t written = ::write(fd, buffer_ + done, size_ - done);
        if (written < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure too, since retrying might never end.
        if (written <= 0) return false;
        // write may take only part of the text; the next round sends the rest.
        done += static_cast<std::size_t>(written);
    }
    return true;
}
