// The log window: where each level goes (last error, window text, standard
// error), the time stamps, records of worker threads, the error box and
// the window as the program creates it.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include "editor/kvn_logwindow.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_stderr.h"

namespace {

// Drives a log window through the toolkit's own logging calls and checks what reaches the error
// sink, the window's text control, standard error and the error box. The sink and the box function
// are replaced by recorders, so no real box opens and the fixture's vectors hold what was passed.
// Most tests build the window directly, while two use the program's creation function, which also
// sets the level and time stamp. Target, level and stamp are global to the toolkit, so they are
// saved before each test and put back after it.
struct shown_box {
    std::string text, caption;
    long style;
};

// Makes log windows and puts the toolkit's active target, level and time
// stamp back as they were.
class LogWindow : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    std::vector<std::string> last_errors;
    std::vector<std::thread::id> last_error_threads;
    std::vector<shown_box> boxes;
    // Owned by the fixture and deleted in TearDown. It stays null in a test that holds its window
    // elsewhere, and deleting null does nothing.
    kvn_logwindow* window = nullptr;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        // Hands records still waiting to the earlier target, so that they do not turn up in this
        // test's window.
        wxLog::FlushActive();
        previous_target_ = wxLog::GetActiveTarget();
        previous_level_ = wxLog::GetLogLevel();
        previous_stamp_ = wxLog::GetTimestamp();
    }
    void TearDown() override {
        // The window goes first because its destruction itself changes the active target; the
        // saved target is set after that and so has the last word.
        delete window;
        wxLog::SetActiveTarget(previous_target_);
        wxLog::SetLogLevel(previous_level_);
        wxLog::SetTimestamp(previous_stamp_);
    }

    // Stores the text and the calling thread under the same index in two vectors. The function
    // captures this fixture, so the window that holds it must not outlive the test.
    kvn_logwindow::error_sink sink() {
        return [this](const wxString& text) {
            last_errors.push_back(text.utf8_string());
            last_error_threads.push_back(std::this_thread::get_id());
        };
    }
    void make_window() {
        window = new kvn_logwindow(nullptr, "test log", false, true, sink(),
                                   [this](const wxString& text, const wxString& caption, long style) {
                                       boxes.push_back({text.utf8_string(), caption.utf8_string(), style});
                                   });
        wxLog::SetTimestamp(kvn_log_time_stamp_format);
    }
    std::string window_text() const {
        // Takes the first text control among the frame's direct children; the cast gives null for
        // windows of other classes. If there is none, the test is marked failed but goes on with
        // an empty text.
        for (wxWindow* child : window->GetFrame()->GetChildren())
            if (auto* text = wxDynamicCast(child, wxTextCtrl)) return text->GetValue().utf8_string();
        ADD_FAILURE() << "the log frame has no text control";
        return {};
    }

private:
    wxLog* previous_target_ = nullptr;
    wxLogLevel previous_level_ = wxLOG_Max;
    wxString previous_stamp_;
};

// The line of the text that ends with tail, or "" when there is none.
std::string line_ending_with(const std::string& text, const std::string& tail) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the text, and the step past
        // it makes start larger than the size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The size check must come first: for a line shorter than the tail the unsigned
        // subtraction would wrap round to a huge position.
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return line;
        start = end + 1;
    }
    return {};
}

// Used with regex_match, which needs the whole line to fit: "09:05:07: E001: first" does, the same
// line without its stamp does not.
const std::regex time_stamped_line(R"(\d\d:\d\d:\d\d: .+)");

TEST_F(LogWindow, LastErrorIsTheLatestErrorAndWarningsLeaveIt) {
    make_window();
    wxLogError("%s", "E001: first");
    wxLogError("%s", "E002: second");
    wxLogWarning("%s", "only a warning");
    wxLogMessage("%s", "only a message");
    EXPECT_EQ(last_errors, (std::vector<std::string>{"E001: first", "E002: second"}));
}

TEST_F(LogWindow, EachLevelGoesToItsPlacesWithOneTimeStamp) {
    make_window();
    wxLog::SetLogLevel(wxLOG_Max);  // let every level through to see where it goes
    struct level_case {
        wxLogLevel level;
        const char* text;
        const char* shown;  // as the toolkit formats it
        bool in_window;
    };
    const level_case cases[] = {
        {wxLOG_Error, "an error line", "Error: an error line", true},
        {wxLOG_Warning, "a warning line", "Warning: a warning line", true},
        {wxLOG_Message, "a message line", "a message line", true},
        {wxLOG_Status, "a status line", "a status line", true},
        {wxLOG_Info, "an info line", "an info line", true},
        {wxLOG_Debug, "a debug line", "Debug: a debug line", false},
    };
    kvn_test::stderr_capture captured;
    ASSERT_TRUE(captured.ok());
    for (const auto& c : cases) wxLogGeneric(c.level, "%s", c.text);
    // Both texts are taken once, after all the levels are logged, so every case is looked up in
    // the same output.
    const std::string on_stderr = captured.text();
    const std::string in_window = window_text();
    for (const auto& c : cases) {
        const std::string stderr_line = line_ending_with(on_stderr, c.shown);
        EXPECT_TRUE(std::regex_match(stderr_line, time_stamped_line)) << c.text << " on stderr: " << on_stderr;
        const std::string window_line = line_ending_with(in_window, c.shown);
        if (c.in_window) {
            EXPECT_TRUE(std::regex_match(window_line, time_stamped_line)) << c.text << " in window: " << in_window;
            // Compares the whole lines, stamps included, so a stamp made separately for each place
            // could show up as a difference.
            EXPECT_EQ(window_line, stderr_line) << "one time stamp, one text";
        } else {
            // Looks for the bare text rather than the formatted one, so the record is found under
            // whatever prefix it might have.
            EXPECT_EQ(in_window.find(c.text), std::string::npos) << c.text;
        }
    }
}

TEST_F(LogWindow, ACodedErrorHasItsErrorPrefixOnceOnStandardErrorAndInTheWindow) {
    make_window();
    reset_error_session();
    kvn_test::stderr_capture captured;
    ASSERT_TRUE(captured.ok());
    KVN_ERROR("LS009: Cannot load the show file x.kvn: it is no readable zip archive");
    wxLog::FlushActive();
    const std::string on_stderr = captured.text();
    for (const std::string& where : {on_stderr, window_text()}) {
        const std::string line =
            line_ending_with(where, "Error: LS009: Cannot load the show file x.kvn: it is no readable zip archive");
        EXPECT_TRUE(std::regex_match(line, time_stamped_line)) << where;
        // The lookup above compares only the end of a line, so a doubled prefix would still pass
        // it. That is why both spellings are searched for here.
        EXPECT_EQ(where.find("Error: Error"), std::string::npos) << where;
        EXPECT_EQ(where.find("Error:Error"), std::string::npos) << where;
    }
    EXPECT_EQ(last_errors.size(), 1u);
}

TEST_F(LogWindow, VerboseLevelsReachNothingWhileTheLevelIsStatus) {
    kvn_test::stderr_capture captured;
    ASSERT_TRUE(captured.ok());
    // The creation function is used because it sets the level to wxLOG_Status, which stops info
    // and debug records. Kept in the fixture's pointer, the window is deleted by TearDown.
    window = kvn_create_log_window(sink());
    wxLogGeneric(wxLOG_Debug, "%s", "canvas start-up took 12 ms");
    wxLogGeneric(wxLOG_Info, "%s", "an info note");
    wxLogMessage("%s", "a message");
    wxLog::FlushActive();
    for (const std::string& where : {captured.text(), window_text()}) {
        EXPECT_EQ(where.find("canvas start-up"), std::string::npos) << where;
        EXPECT_EQ(where.find("an info note"), std::string::npos) << where;
        // The message has to arrive, otherwise the two absences above would also hold for a log
        // that receives nothing.
        EXPECT_NE(where.find("a message"), std::string::npos) << where;
    }
}

TEST_F(LogWindow, WorkerThreadErrorsArriveOnTheGuiThread) {
    make_window();
    std::thread worker([] { wxLogError("%s", "W001: from a worker"); });
    // Joining first makes sure the record has been logged, so the empty list below means that it
    // is waiting, not that it is late.
    worker.join();
    EXPECT_TRUE(last_errors.empty()) << "the toolkit keeps other threads' records until the GUI thread takes them";
    wxLog::FlushActive();
    // An ASSERT, since the next line reads element 0 and must not run on an empty vector.
    ASSERT_EQ(last_errors, (std::vector<std::string>{"W001: from a worker"}));
    EXPECT_EQ(last_error_threads[0], std::this_thread::get_id());
    EXPECT_NE(window_text().find("Error: W001: from a worker"), std::string::npos);
}

TEST_F(LogWindow, ErrorBoxFollowsTheSetting) {
    make_window();
    kvn_test::scratch_config config;
    // Binds the report settings to the scratch configuration, so the values set below are the ones
    // the error box goes by. The same window obeys both values, so the setting is read at each
    // call.
    bind_report_settings(*config);
    config->set(kvn_settings::stability_open_error_message_boxes, false);
    window->show_error_box("LS007: Issues during loading");
    EXPECT_TRUE(boxes.empty());

    config->set(kvn_settings::stability_open_error_message_boxes, true);
    window->show_error_box("LS007: Issues during loading");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "LS007: Issues during loading");
    EXPECT_EQ(boxes[0].caption, "Error");
    // The style may carry other flags such as buttons; the mask leaves just the icon bits to
    // compare.
    EXPECT_EQ(boxes[0].style & wxICON_MASK, wxICON_ERROR);
}

TEST_F(LogWindow, CreatedHiddenAtItsPlaceAsTheOnlyTarget) {
    kvn_test::log_recorder previous;  // the target before the window
    // Goes before the recorder, whatever happens: the window hands the
    // active target back to it.
    std::unique_ptr<kvn_logwindow> created(kvn_create_log_window(sink()));
    EXPECT_EQ(wxLog::GetActiveTarget(), created.get());
    EXPECT_EQ(wxLog::GetLogLevel(), static_cast<wxLogLevel>(wxLOG_Status));
    EXPECT_EQ(wxLog::GetTimestamp(), kvn_log_time_stamp_format);
    wxFrame* frame = created->GetFrame();
    EXPECT_EQ(frame->GetTitle(), "KVN Log Window");
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
    EXPECT_EQ(frame->GetSize(), wxSize(600, 400));

    wxLogError("%s", "E003: not for the previous target");
    wxLog::FlushActive();
    EXPECT_EQ(last_errors, (std::vector<std::string>{"E003: not for the previous target"}));
    EXPECT_TRUE(previous.records().empty()) << "passing to the previous target is off";

    // Destroyed here rather than at the end of the scope, so that the handover can be checked
    // while the recorder still exists.
    created.reset();
    EXPECT_EQ(wxLog::GetActiveTarget(), &previous) << "the previous target is active again";
}

}  // namespace
