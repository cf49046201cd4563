// kvn_use_count<Count>: a count of users that refuses to wrap. Adding a use
// at the type's largest value throws std::overflow_error with the coded
// message given at construction and leaves the count as it was; giving back
// a use at 0 does nothing.
//
// Threads: none of its own; the owner guards it.
#pragma once
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

template <std::unsigned_integral Count>
class kvn_use_count {
public:
    explicit kvn_use_count(std::string overflow_message) : overflow_message_(std::move(overflow_message)) {}

    void add() {
        if (count_ == std::numeric_limits<Count>::max()) throw std::overflow_error(overflow_message_);
        ++count_;
    }

    // True when this took the last use.
    bool remove() {
        if (count_ == 0) return false;
        return --count_ == 0;
    }

    Count value() const { return count_; }

private:
    std::string overflow_message_;
    Count count_ = 0;
};
