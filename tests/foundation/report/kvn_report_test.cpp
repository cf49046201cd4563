// Error and message reporting: prefix, repeat guard, session limit, quiet
// modes, log-once and reports from several threads.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// The reporting state belongs to the process and would carry over from one test to the next, so
// SetUp brings the session, the log-once texts, the popup switch and the splash flag back to a
// known start. TearDown undoes the two loading modes again, in case a test stopped halfway through
// one.
class Reporting : public ::testing::Test {
protected:
    kvn_test::scratch_config cfg;
    kvn_test::log_recorder log;

    void SetUp() override {
        // Bound before the reset because the repeat record lives in the bound store, so the reset
        // then works on this test's record.
        bind_report_settings(*cfg);
        reset_error_session();
        forget_logged_once_texts();
        allow_error_popups();
        kvn_shell::set_splash_shown(false);
    }
    void TearDown() override {
        allow_error_popups();
        kvn_shell::set_splash_shown(false);
    }
    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
    // Counts repeats after the first report: 0 once a text has been reported, 1 after its second
    // report.
    int last_count() { return error_repeat_record().repeats; }
    std::string last_error() { return error_repeat_record().text; }
};

// The check for the prefix respects case and includes the colon, so "error:" and "Error " both get
// a prefix in front. The four texts differ, which keeps the repeat guard out of play.
TEST_F(Reporting, PrefixIsAddedOnlyWhenMissing) {
    struct prefix_case {
        const char* in;
        const char* logged;
    };
    for (auto [in, logged] :
         {prefix_case{"S013: Cannot set screen saver", "Error:S013: Cannot set screen saver"},
          prefix_case{"Error:already", "Error:already"}, prefix_case{"error:lower case", "Error:error:lower case"},
          prefix_case{"Error no colon", "Error:Error no colon"}}) {
        log.clear();
        KVN_ERROR(in);
        ASSERT_EQ(errors().size(), 1u) << in;
        EXPECT_EQ(errors()[0], logged);
        EXPECT_EQ(log.records()[0].func, "KVN_ERROR");
        EXPECT_GE(log.flushes(), 1);
    }
}

TEST_F(Reporting, RepeatsAreShownFiveTimesThenSilenced) {
    // The counts run from 0 to 5. The fifth report, with count 4, is the last one shown and
    // carries the note; the sixth only raises the count. The record keeps the text without the
    // note, or the next report would not compare as equal.
    for (int i = 0; i < 6; ++i) KVN_ERROR(L"LS007: Issues during loading, please check log window");
    const std::string text = "Error:LS007: Issues during loading, please check log window";
    EXPECT_EQ(errors(),
              (std::vector<std::string>{text, text, text, text, text + " (last message repeated more than 4 times)"}));
    EXPECT_EQ(last_count(), 5);
    EXPECT_EQ(last_error(), text);
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterrcount), 5) << "the record lives in the bound store";
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterror), text);
}

// The bound store's record is the one the guard compares against (a record
// the store already held counts on); unbound, the guard goes on in memory
// and the store keeps what it last had.
TEST_F(Reporting, RepeatRecordFollowsTheBoundStore) {
    // The store starts as if "Error:X" had been reported four times, with count 3. The next report
    // makes it 4, so the very first line in this log is already the one with the note.
    cfg->set(kvn_settings::stability_lasterror, std::string("Error:X"));
    cfg->set(kvn_settings::stability_lasterrcount, 3);
    KVN_ERROR("X");
    EXPECT_EQ(errors(), std::vector<std::string>{"Error:X (last message repeated more than 4 times)"});
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterrcount), 4);

    unbind_report_settings(*cfg);
    KVN_ERROR("X");
    // The count goes on from 4 to 5 in memory: unbinding does not start the record afresh.
    EXPECT_EQ(last_count(), 5);
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterrcount), 4) << "an unbound store is left alone";

    kvn_test::scratch_config other;
    unbind_report_settings(*other);  // not the bound one: nothing changes
    bind_report_settings(*cfg);
    KVN_ERROR("Y");
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterror), "Error:Y");
    EXPECT_EQ(cfg->get(kvn_settings::stability_lasterrcount), 0);
}

TEST_F(Reporting, AnotherTextRestartsTheRepeatCount) {
    // A text is compared with the one just before it, not with older ones. The counts are 0, 1, 0,
    // 0, so the last "A" is new again after "B".
    for (const char* t : {"A", "A", "B", "A"}) KVN_ERROR(t);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error:A", "Error:A", "Error:B", "Error:A"}));
    EXPECT_EQ(last_count(), 0);
}

TEST_F(Reporting, SessionLimitLogsOneStopLine) {
    // With a limit of 2 the third error is still logged, but with the stop notice added to its
    // text. The fourth leaves no line, though it still becomes the last error.
    cfg->set_int("/stability/", "session_error_count_max", 2);
    for (const char* t : {"one", "two", "three", "four"}) KVN_ERROR(t);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  "Error:one", "Error:two",
                  "Error:three / reported max. session errors ( 2 ) errors, stop reporting in this session"}));
    EXPECT_EQ(last_error(), "Error:four");  // the record is still kept

    reset_error_session();
    log.clear();
    // With 0 the very first error already carries the stop notice. With -1, tested below, not even
    // that notice is logged.
    cfg->set_int("/stability/", "session_error_count_max", 0);
    KVN_ERROR("first");
    KVN_ERROR("second");
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  "Error:first / reported max. session errors ( 0 ) errors, stop reporting in this session"}));

    reset_error_session();
    log.clear();
    cfg->set_int("/stability/", "session_error_count_max", -1);
    KVN_ERROR("silent");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(last_error(), "Error:silent");
}

TEST_F(Reporting, SplashAndShowLoadingLogWithoutTheGuard) {
    KVN_ERROR("before");
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 0)
            kvn_shell::set_splash_shown(true);
        else
            suppress_error_popups();
        log.clear();
        // Seven reports, because the repeat guard would cut the same text off after five.
        for (int i = 0; i < 7; ++i) KVN_ERROR("while loading");
        EXPECT_EQ(errors().size(), 7u);  // no repeat guard
        EXPECT_EQ(log.flushes(), 0);     // and no flush
        // The record still holds the error from before the loop: reports made while loading
        // neither replace it nor count on it.
        EXPECT_EQ(last_error(), "Error:before");
        EXPECT_EQ(last_count(), 0);
        // Both switches are undone each round, so that the second round tests suppressed popups
        // without the splash.
        kvn_shell::set_splash_shown(false);
        allow_error_popups();
    }
}

TEST_F(Reporting, QuietModesLogErrorsAsNotes) {
    KVN_ERROR("before");
    for (const auto& [path, key] :
         {std::pair{"/windows/misc/", "kiosk_mode"}, std::pair{"/io/", "translate_active_to_fixture_mode"}}) {
        // Setting the key in the bound store takes effect with the next report, without binding
        // again. It is cleared at the end of the round so that the two modes are tested apart.
        cfg->set_bool(path, key, true);
        log.clear();
        KVN_ERROR("quiet");
        EXPECT_TRUE(errors().empty()) << key;
        EXPECT_EQ(log.texts(wxLOG_Message), std::vector<std::string>{"Error:quiet"}) << key;
        EXPECT_EQ(last_error(), "Error:before");
        cfg->set_bool(path, key, false);
    }
}

// The switch for message boxes follows the bound store; a new session
// starts with an empty repeat record.
TEST_F(Reporting, BoxSwitchFollowsTheStoreAndSessionsForgetRepeats) {
    EXPECT_TRUE(message_boxes_on());
    cfg->set(kvn_settings::stability_open_error_message_boxes, false);
    EXPECT_FALSE(message_boxes_on());
    cfg->set(kvn_settings::stability_open_error_message_boxes, true);
    EXPECT_TRUE(message_boxes_on());

    KVN_ERROR("again");
    KVN_ERROR("again");
    EXPECT_EQ(last_count(), 1);
    reset_error_session();
    // An empty record holds the word "noerror", not an empty string.
    EXPECT_EQ(last_error(), "noerror");
    EXPECT_EQ(last_count(), 0);
}

TEST_F(Reporting, LogOnceAndTextsAreNeverFormats) {
    log_info_once("ME017: This media type is not synchronizable");
    log_info_once("ME017: This media type is not synchronizable");
    // Log-once compares exactly, so the lower-case spelling is a new text and is logged as well.
    log_info_once("me017: this media type is not synchronizable");
    // The texts must come out character for character. Taken as a format string, %s and %d would
    // read arguments that were not passed, and %n would write through one.
    KVN_INFO("100% done: %s %d %% %n");
    KVN_ERROR("file %s.mov");
    EXPECT_EQ(log.texts(wxLOG_Message),
              (std::vector<std::string>{"ME017: This media type is not synchronizable",
                                        "me017: this media type is not synchronizable", "100% done: %s %d %% %n"}));
    EXPECT_EQ(errors(), std::vector<std::string>{"Error:file %s.mov"});
    // The first record comes from log_info_once and still carries KVN_INFO as its function.
    EXPECT_EQ(log.records()[0].func, "KVN_INFO");
}

// Reports from several threads are serialised: no repeat is lost and the
// repeat guard still lets exactly five through.
TEST_F(Reporting, ConcurrentReportsKeepOneRepeatRecord) {
    // 8 threads with 25 reports make 200. The first one counts 0, so the record must end at 199; a
    // lower number would mean that two threads had overwritten each other's count.
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i) {
                KVN_ERROR("IO012: Event flooding - queued: 10");
                log_info_once("once from every thread");
            }
        });
    for (auto& t : threads) t.join();
    // wxWidgets holds back messages logged on other threads until the main thread flushes, so
    // without this call the recorder could miss them. It comes after the joins, when no more
    // messages can arrive.
    wxLog::FlushActive();
    EXPECT_EQ(last_count(), kThreads * kEach - 1);
    EXPECT_EQ(errors().size(), 5u);
    EXPECT_EQ(log.texts(wxLOG_Message).size(), 1u);
}

}  // namespace
