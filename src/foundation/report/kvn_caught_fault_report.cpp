/*
 * Builds the line for a caught fault and logs it, or merely counts the fault when the previous
 * line is too recent. That decision is made under the report's lock, while the logging happens
 * after it is released, so slow output does not hold up other reporting threads.
 */
#include "foundation/report/kvn_caught_fault_report.h"

#include <chrono>
#include <utility>

#include "foundation/report/kvn_exception_text.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr std::int64_t caught_fault_line_interval_ms = 1000;

std::int64_t caught_fault_steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

kvn_caught_fault_report::kvn_caught_fault_report(std::string place, std::function<std::int64_t()> now_ms)
    : place_(std::move(place)), now_ms_(now_ms ? std::move(now_ms) : caught_fault_steady_ms) {}

void kvn_caught_fault_report::report_current_exception() { report(kvn_current_exception_text()); }

void kvn_caught_fault_report::report(const std::string& what) {
    const std::int64_t now = now_ms_();
    std::string line;
    {
        std::lock_guard guard(lock_);
        // After a line at 5000 ms, faults at 5400 and 5999 are counted, and one at 6000 is logged
        // with "(2 more since the last line)".
        if (reported_ && now - last_line_ms_ < caught_fault_line_interval_ms) {
            ++unreported_;
            return;
        }
        line = "S043: Fault caught in " + place_ + ": " + what;
        if (unreported_ > 0) line += " (" + std::to_string(unreported_) + " more since the last line)";
        reported_ = true;
        last_line_ms_ = now;
        unreported_ = 0;
    }
    KVN_INFO(line);
}
