// Faults that a boundary catches and ends there: named with their type and
// message, logged at most once a second per place with a count of the ones
// left out, from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_exception_text.h"
#include "foundation/report/kvn_se_exception.h"
#include "platform/signals/kvn_fault_signals.h"
#include "support/kvn_test_env.h"

namespace {

std::string text_of_thrown(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        // The text is taken from the exception being handled, so the call has to be made inside
        // the handler; catch (...) itself reveals neither type nor message.
        return kvn_current_exception_text();
    }
    return "nothing thrown";
}

// It has no std::exception base and carries no text, so only its type name can be reported.
struct custom_fault {};

TEST(CaughtFaultText, NamesTheTypeAndTheMessageOfEachKind) {
    EXPECT_EQ(text_of_thrown([] { throw std::runtime_error("widget gone"); }), "std::runtime_error: widget gone");
    EXPECT_EQ(text_of_thrown([] { throw std::out_of_range("slot 9"); }), "std::out_of_range: slot 9");
    EXPECT_EQ(text_of_thrown([] { throw SE_Exception(kvn_exception_code::access_violation); }),
              "SE_Exception: ACCESS_VIOLATION");
    EXPECT_EQ(text_of_thrown([] { throw "plain text"; }), "char const*: plain text");
    EXPECT_EQ(text_of_thrown([] { throw custom_fault{}; }), "(anonymous namespace)::custom_fault: no message");
    EXPECT_EQ(text_of_thrown([] { throw 7; }), "int: no message");
    // By now each handler above has finished, so no exception is current and the fixed text comes
    // back.
    EXPECT_EQ(kvn_current_exception_text(), "no exception");
}

// The fixture replaces the clock and records the log, so the one-second limit is tested without
// waiting. The clock value is atomic because the reporter may read it from worker threads.
class CaughtFaultReport : public ::testing::Test {
protected:
    kvn_test::log_recorder log;
    std::atomic<std::int64_t> now{5000};

    std::vector<std::string> lines() const { return log.texts(wxLOG_Message); }
    void fail_in(kvn_caught_fault_report& report) {
        try {
            throw std::runtime_error("stale widget");
        } catch (...) {
            report.report_current_exception();
        }
    }
};

TEST_F(CaughtFaultReport, AThrowingStepIsLoggedOnceASecondWithTheCountLeftOut) {
    // The line at 5000 opens the second, and the three faults within it are only counted. At 6000,
    // exactly 1000 ms later, the next fault is logged with that count, which starts again from
    // zero; the line at 9000 therefore has no suffix.
    kvn_caught_fault_report report("the frame", [this] { return now.load(); });
    fail_in(report);
    for (int i = 0; i < 3; ++i) {
        now += 300;
        fail_in(report);  // 5300, 5600, 5900: inside the second
    }
    now = 6000;
    fail_in(report);
    now = 9000;
    fail_in(report);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "S043: Fault caught in the frame: std::runtime_error: stale widget",
                  "S043: Fault caught in the frame: std::runtime_error: stale widget (3 more since the last line)",
                  "S043: Fault caught in the frame: std::runtime_error: stale widget"}));
}

TEST_F(CaughtFaultReport, EachPlaceKeepsItsOwnSecond) {
    kvn_caught_fault_report frame("the frame", [this] { return now.load(); });
    kvn_caught_fault_report decoder("the decoder", [this] { return now.load(); });
    // The clock stands still throughout. The decoder still gets its line because the limit belongs
    // to each report object, while the second fault in the frame is held back.
    fail_in(frame);
    fail_in(decoder);
    fail_in(frame);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_NE(lines()[1].find("in the decoder:"), std::string::npos);
}

TEST_F(CaughtFaultReport, ThreadsReportingTogetherLoseNoCount) {
    kvn_caught_fault_report report("the threads", [this] { return now.load(); });
    constexpr int threads = 4;
    constexpr int per_thread = 500;
    // The first line from this thread: the toolkit holds back lines logged by
    // other threads until its next idle time.
    report.report("worker: fault");
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < per_thread; ++i) report.report("worker: fault");
        });
    // Time may move on only after all workers have finished. While the clock stands at 5000 each
    // of their 4 * 500 = 2000 reports is held back, so the next line must show exactly 2000; the
    // report that triggers that line is not counted. A lost update between threads would make the
    // number smaller.
    for (std::thread& worker : workers) worker.join();
    now += 1000;
    report.report("worker: fault");
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1], "S043: Fault caught in the threads: worker: fault (" + std::to_string(threads * per_thread) +
                              " more since the last line)");
}

}  // namespace
