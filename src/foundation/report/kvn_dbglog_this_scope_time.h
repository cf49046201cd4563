// Marks a timed scope (an image load and conversion): it records the
// monotonic time and a label when made and writes nothing when it ends.
#pragma once
#include <cstdint>
#include <string>

class kvn_dbglog_this_scope_time {
public:
    explicit kvn_dbglog_this_scope_time(std::wstring label);
    kvn_dbglog_this_scope_time(const kvn_dbglog_this_scope_time&) = delete;
    kvn_dbglog_this_scope_time& operator=(const kvn_dbglog_this_scope_time&) = delete;

    std::int64_t start_ns() const { return start_ns_; }
    const std::wstring& label() const { return label_; }

private:
    std::int64_t start_ns_;
    std::wstring label_;
};
