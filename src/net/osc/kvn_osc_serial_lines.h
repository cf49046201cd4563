// kvn_osc_serial_lines: turns the bytes a serial line brings, one read at a
// time, into command texts. Everything collected up to and including the
// read that brought a line feed is one command text. A line that grows past
// line_cap bytes without its line feed is dropped on its own: the lines
// before it and the bytes after its line feed are kept.
//
// Threads: one owner.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

class kvn_osc_serial_lines {
public:
    explicit kvn_osc_serial_lines(std::size_t line_cap) : line_cap_(line_cap) {}

    // Takes the bytes of one read; the command text once a line feed came.
    std::optional<std::string> feed(const std::string& bytes);
    // Over-long lines dropped so far.
    std::size_t dropped_lines() const { return dropped_lines_; }

private:
    std::size_t line_cap_;
    std::string collected_;
    std::size_t line_start_ = 0;  // where the unfinished line begins in collected_
    bool dropping_ = false;       // inside a line that passed the cap
    std::size_t dropped_lines_ = 0;
};

inline std::optional<std::string> kvn_osc_serial_lines::feed(const std::string& bytes) {
    for (const char byte : bytes) {
        if (dropping_) {
            dropping_ = byte != '\n';
            continue;
        }
        collected_.push_back(byte);
        if (byte == '\n') {
            line_start_ = collected_.size();
        } else if (collected_.size() - line_start_ > line_cap_) {
            collected_.resize(line_start_);
            dropping_ = true;
            ++dropped_lines_;
        }
    }
    if (line_start_ == 0) return std::nullopt;
    std::string command = std::move(collected_);
    collected_.clear();
    line_start_ = 0;
    return command;
}
