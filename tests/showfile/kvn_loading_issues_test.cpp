// The report after a show load: one "LS007" box when the load logged an
// error, none when it did not (errors from before the load do not count),
// and only once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include "app/kvnApp.h"
#include "editor/kvn_editor.h"
#include "kvn_showfile_fixture.h"

namespace {

using namespace kvn_showfile_test;

struct shown_box {
    std::string text, caption;
};

class LoadingIssues : public ShowFixture {
protected:
    std::vector<shown_box> boxes;
    std::unique_ptr<kvnApp> app;

    void SetUp() override {
        ShowFixture::SetUp();
        previous_target_ = wxLog::GetActiveTarget();
        previous_level_ = wxLog::GetLogLevel();
        previous_stamp_ = wxLog::GetTimestamp();
        app = std::make_unique<kvnApp>();
        app->create_log_window([this](const wxString& text, const wxString& caption, long) {
            boxes.push_back({text.utf8_string(), caption.utf8_string()});
        });
    }
    void TearDown() override {
        wxLog* made = wxLog::SetActiveTarget(previous_target_);
        if (made != previous_target_) delete made;
        wxLog::SetLogLevel(previous_level_);
        wxLog::SetTimestamp(previous_stamp_);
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
    ASSERT_FALSE(app->last_error_text().empty());
    ASSERT_TRUE(load(path));
    kvn_report_loading_issues();
    EXPECT_TRUE(boxes.empty()) << "a clean load reports nothing";

    parts[3]->loading = fake_part::load_mode::reports_error;
    ASSERT_TRUE(load(path));
    EXPECT_TRUE(boxes.empty()) << "the report waits for the preload bank";
    kvn_report_loading_issues();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "LS007: Issues during loading, please check log window");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(app->last_error_text().empty());
    kvn_report_loading_issues();
    EXPECT_EQ(boxes.size(), 1u) << "once";
}

TEST(LoadingIssuesWithoutApp, NothingHappens) {
    ASSERT_EQ(kvn_get_app(), nullptr);
    kvn_report_loading_issues();
}

}  // namespace
