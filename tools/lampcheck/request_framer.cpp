/*
 * Cuts bytes into lines one at a time. The progress lives in members, so a request, its CR and the
 * LF after it may arrive in separate receives; finished lines queue in arrival order for next.
 */
#include "request_framer.h"

namespace lampcheck {

void request_framer::add(std::string_view bytes)
{
    for (const char byte : bytes)
        take(byte);
}

std::optional<request_line> request_framer::next()
{
    if (ready_.empty())
        return std::nullopt;
    request_line line = std::move(ready_.front());
    ready_.pop_front();
    return line;
}

void request_framer::take(char byte)
{
    const bool ends_previous = after_cr_;
    after_cr_ = false;
    if (ends_previous && byte == '\n')
        return;
    if (dropping_) {
        // The CR ending a dropped line also sets after_cr_, so its LF does not start the next
        // request.
        dropping_ = byte != '\r';
        after_cr_ = byte == '\r';
        return;
    }
    line_.push_back(byte);
    if (byte == '\r') {
        ready_.push_back({std::move(line_), false});
        line_.clear();
        after_cr_ = true;
    } else if (line_.size() >= max_line_length) {
        ready_.push_back({std::string(), true});
        line_.clear();
        dropping_ = true;
    }
}

}  // namespace lampcheck
