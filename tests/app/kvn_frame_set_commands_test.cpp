// The Set menu's commands on a real set: Save Set as.. writes it, Clear Set
// empties it, Load Set replaces its patches with a file's and puts the file
// on top of the recent shows, Import Set appends a file's patches; a Load
// Set cancelled before the set ever had a file adds no recent show.
#include <filesystem>
#include <memory>
#include <string>

#include <wx/filehistory.h>

#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_shell_services.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "imgui/docking/kvn_layout_memory.h"

#include "app/kvn_fake_shell_services.h"
#include "preload/kvn_patchset_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

namespace kvn_patchset_test {
namespace {

// A program whose only part is the test's set (the_set).
using set_only_services = kvn_test::fake_shell_services;

class frame_set_commands_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        if (HasFatalFailure()) return;
        services_.the_set = &set();
        frame_ = new kvnFrame(*config_, kvn_app_context::current().modal_dialogs(), nullptr, "set commands",
                              wxDefaultPosition, wxSize(400, 300));
        frame_->attach(&services_);
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
        frame_ = nullptr;
        patchset_test::TearDown();
    }
    wxString top_recent_show() {
        wxFileHistory& recent = frame_->show_commands().recent_shows();
        return recent.GetCount() ? recent.GetHistoryFile(0) : wxString();
    }

    kvn_test::scratch_config config_;
    kvn_test::fake_modal_dialogs dialogs_;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed_{dialogs_};
    set_only_services services_;
    kvnFrame* frame_ = nullptr;
};

TEST_F(frame_set_commands_test, save_clear_load_and_import_act_on_the_set) {
    add_movie_patch("A", "a.mp4", 1);
    add_movie_patch("B", "b.mp4", 2);
    const std::string file = (project / "two.kvs").string();

    dialogs_.choose(file);
    frame_->run_command(kvn_main_menu::save_set_as);
    ASSERT_TRUE(std::filesystem::exists(file));

    frame_->run_command(kvn_main_menu::clear_set);
    EXPECT_EQ(set().patch_count(), 0);

    dialogs_.choose(file);
    frame_->run_command(kvn_main_menu::load_set);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(top_recent_show(), wxString(file));

    dialogs_.choose(file);
    frame_->run_command(kvn_main_menu::import_set);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "A", "B"})) << "Import Set appends";
}

TEST_F(frame_set_commands_test, a_cancelled_load_of_a_set_without_a_file_adds_no_recent_show) {
    add_movie_patch("A", "a.mp4", 1);
    dialogs_.cancel();
    frame_->run_command(kvn_main_menu::load_set);
    EXPECT_EQ(frame_->show_commands().recent_shows().GetCount(), 0u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A"})) << "a cancelled load keeps the set";
}

}  // namespace
}  // namespace kvn_patchset_test
