// The report after a show load: one "LS007" box when the load logged an
// error, none when it did not (errors from before the load do not count),
// and only once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include "app/composition/kvn_app_editor_shell.h"
#include "app/kvnApp.h"
#include "editor/kvn_editor.h"
#include "kvn_showfile_fixture.h"
#include "showfile/kvn_show_model.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

namespace {

using namespace kvn_showfile_test;

// One call of the log window's box function, kept as UTF-8 text for comparing.
struct shown_box {
    std::string text, caption;
};

// A show model whose load forgets the application's errors, as the
// program's does.
class app_errors_model : public kvn_show_model {
public:
    // The model keeps a reference to the application, so it has to be destroyed first.
    explicit app_errors_model(kvnApp& app) : app_(app) {}
    // This is what keeps earlier errors out of the report: the load calls it, and an error text
    // found afterwards was logged since then.
    void clear_last_error_text() override { app_.clear_last_error_text(); }
    void clear_set() override {}
    void clear_tracks_and_live_clips() override {}
    void flag_composition_shader() override {}

private:
    kvnApp& app_;
};

// Follows an error from the log to the box. The application records the last error text, a load
// clears it through the model, and kvn_report_loading_issues reads it through the shell and shows
// a box, which the fixture catches in boxes.
class LoadingIssues : public ShowFixture {
protected:
    std::vector<shown_box> boxes;
    kvn_test::scratch_config app_config;
    std::unique_ptr<kvnApp> app;
    std::unique_ptr<app_errors_model> model;
    kvn_app_editor_shell shell{kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history()};

    void SetUp() override {
        ShowFixture::SetUp();
        // The log target, level and timestamp belong to the whole process. They are read before
        // create_log_window can change them, so that TearDown can give the next test the same
        // state.
        previous_target_ = wxLog::GetActiveTarget();
        previous_level_ = wxLog::GetLogLevel();
        previous_stamp_ = wxLog::GetTimestamp();
        app = std::make_unique<kvnApp>(*app_config, kvn_app_context::current().modal_dialogs(),
                                       kvn_app_context::current().undo_history());
        // The box function records its text and caption instead of opening a dialog, which would
        // wait for a user.
        app->create_log_window([this](const wxString& text, const wxString& caption, long) {
            boxes.push_back({text.utf8_string(), caption.utf8_string()});
        });
        model = std::make_unique<app_errors_model>(*app);
        show->model = model.get();
        shell.attach(app.get());
    }
    void TearDown() override {
        // SetActiveTarget hands back the target it replaces, and the caller then owns it. It is
        // deleted unless it is the very target just restored.
        wxLog* made = wxLog::SetActiveTarget(previous_target_);
        if (made != previous_target_) delete made;
        wxLog::SetLogLevel(previous_level_);
        wxLog::SetTimestamp(previous_stamp_);
        // The shell and the show hold plain pointers to the application and the model, so both are
        // cleared before those objects are destroyed.
        shell.attach(nullptr);
        show->model = nullptr;
        model.reset();
        app.reset();
        ShowFixture::TearDown();
    }

private:
    wxLog* previous_target_ = nullptr;
    wxLogLevel previous_level_ = wxLOG_Max;
    wxString previous_stamp_;
};

TEST_F(LoadingIssues, ReportedOnceAfterALoadWithErrorsOnly) {
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));

    KVN_ERROR("T002: An error from before the load");
    // Makes sure the early error was really recorded; otherwise the missing box after the load
    // would prove nothing about clearing it.
    ASSERT_FALSE(app->last_error_text().empty());
    ASSERT_TRUE(load(path));
    kvn_report_loading_issues(shell);
    EXPECT_TRUE(boxes.empty()) << "a clean load reports nothing";

    // A part that logs an error does not make the load fail: load still returns true, and the
    // logged text is the one sign of trouble.
    parts[3]->loading = fake_part::load_mode::reports_error;
    ASSERT_TRUE(load(path));
    EXPECT_TRUE(boxes.empty()) << "the report waits for the preload bank";
    kvn_report_loading_issues(shell);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "LS007: Issues during loading, please check log window");
    EXPECT_EQ(boxes[0].caption, "Error");
    // The report clears the text after showing it, which is why the second call finds nothing and
    // the count stays at 1.
    EXPECT_TRUE(app->last_error_text().empty());
    kvn_report_loading_issues(shell);
    EXPECT_EQ(boxes.size(), 1u) << "once";
}

TEST(LoadingIssuesWithoutApp, NothingHappens) {
    // This shell is never given an application, so the report has no error text to read and must
    // simply return.
    kvn_app_editor_shell without_app{kvn_app_context::current().modal_dialogs(),
                                     kvn_app_context::current().undo_history()};
    kvn_report_loading_issues(without_app);
}

}  // namespace
