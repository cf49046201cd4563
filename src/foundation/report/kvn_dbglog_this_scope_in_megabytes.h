// Logs at debug level how much the process's resident memory changed over
// a scope: "KVN Memory diff in bytes <label> <difference>". Nothing is
// logged when the memory cannot be read or the log does not take debug
// records.
#pragma once
#include <cstdint>
#include <string>

class kvn_dbglog_this_scope_in_megabytes {
public:
    explicit kvn_dbglog_this_scope_in_megabytes(std::wstring label);
    ~kvn_dbglog_this_scope_in_megabytes();
    kvn_dbglog_this_scope_in_megabytes(const kvn_dbglog_this_scope_in_megabytes&) = delete;
    kvn_dbglog_this_scope_in_megabytes& operator=(const kvn_dbglog_this_scope_in_megabytes&) = delete;

    // The process's resident set in bytes; -1 when it cannot be read.
    static std::int64_t working_set_bytes();

private:
    std::int64_t start_bytes_;
    std::wstring label_;
};
