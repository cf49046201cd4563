// Cuts the byte stream of one connection into projector-link requests: each
// request ends with its CR. An LF right after the CR belongs to that end and
// is dropped. A line that reaches max_line_length bytes without its CR is
// handed out as too long at once; the rest of it, up to its CR, is dropped,
// so that a peer cannot grow the buffer without limit.
//
// Threads: the server thread of its connection only.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace lampcheck {

struct request_line {
    std::string text;  // the request with its CR; empty when too long
    bool too_long = false;
};

class request_framer {
public:
    static constexpr size_t max_line_length = 1024;  // with the CR

    // Adds the bytes of one receive, however they are cut.
    void add(std::string_view bytes);
    // The oldest request not handed out yet, whole or too long.
    std::optional<request_line> next();

private:
    void take(char byte);

    std::deque<request_line> ready_;
    std::string line_;       // the unfinished line
    bool after_cr_ = false;  // the last byte taken was a request's CR
    bool dropping_ = false;  // inside a line already handed out as too long
};

}  // namespace lampcheck
