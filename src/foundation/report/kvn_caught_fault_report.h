// kvn_caught_fault_report: the report of a fault that a boundary caught and
// ended there (an event handler, a frame, a worker thread's pass):
// "S043: Fault caught in <place>: <type>: <message>" through KVN_INFO, at
// most one line a second per place. The faults caught in between are
// counted and named on the place's next line ("(3 more since the last
// line)").
//
// Each boundary keeps a report of its own; a function-local static at the
// catch block is the usual home:
//
//     } catch (...) {
//         static kvn_caught_fault_report report("kvn_oscthread: a datagram");
//         report.report_current_exception();
//     }
//
// Threads: any (one lock per report).
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class kvn_caught_fault_report {
public:
    // now_ms: a steady clock in milliseconds (tests pass their own).
    explicit kvn_caught_fault_report(std::string place, std::function<std::int64_t()> now_ms = {});

    // Reports the exception being handled; call it inside a catch block.
    void report_current_exception();

    // Reports a fault named by the caller ("<type>: <message>").
    void report(const std::string& what);

private:
    std::string place_;
    std::function<std::int64_t()> now_ms_;
    std::mutex lock_;
    bool reported_ = false;
    std::int64_t last_line_ms_ = 0;
    std::uint64_t unreported_ = 0;
};
