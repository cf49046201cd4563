/*
 * Checks how dropped files become either a show to load or media to add, first in the plain
 * decision function and then through the drop target. The target takes the window's drag events,
 * lets the decision choose, and calls one of two handlers with the path or with the files and the
 * point. The point's y is turned round against the canvas height on the way. The drag-over flag
 * and the canvas size are shared by the whole process, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "editor/kvn_drop_decision.h"
#include "editor/kvn_droptarget.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_env.h"

namespace {

wxArrayString names(std::initializer_list<const char*> list) {
    wxArrayString result;
    for (const char* name : list) result.Add(name);
    return result;
}

}  // namespace

// The extension counts when it is the last one, in lower case and on the file itself: "a.kvn.bak",
// "x.KVN" and a folder named "shows.kvn" all lead to media. Two shows at once are media as well,
// and so is an empty list.
TEST(DropDecision, OnlyOneFileWithTheShowExtensionLoadsAShow) {
    struct row {
        wxArrayString files;
        kvn_drop_kind kind;
    };
    const row rows[] = {
        {names({"/shows/show.kvn"}), kvn_drop_kind::load_show},
        {names({"relative name.kvn"}), kvn_drop_kind::load_show},
        {names({"/shows/list.kvnplaylist"}), kvn_drop_kind::add_media},
        {names({"/shows/a.kvn.bak"}), kvn_drop_kind::add_media},
        {names({"/shows/x.KVN"}), kvn_drop_kind::add_media},
        {names({"/shows.kvn/clip.mov"}), kvn_drop_kind::add_media},
        {names({"/shows/kvn"}), kvn_drop_kind::add_media},
        {names({"/shows/show.kvn", "/media/picture.png"}), kvn_drop_kind::add_media},
        {names({"/shows/a.kvn", "/shows/b.kvn"}), kvn_drop_kind::add_media},
        {names({}), kvn_drop_kind::add_media},
    };
    for (const row& r : rows) {
        // With a canvas height of 200 the y of 30 becomes 200 - 30 = 170, while x stays 10. This
        // holds for shows as well as for media.
        const kvn_drop_decision d = kvn_decide_drop(r.files, wxPoint(10, 30), 200);
        // The empty list is one of the rows and has no element 0 to name in the failure text.
        const wxString first = r.files.empty() ? wxString("(none)") : r.files[0];
        EXPECT_EQ(d.kind, r.kind) << first << " of " << r.files.size();
        EXPECT_EQ(d.files, r.files) << first;
        EXPECT_EQ(d.point, wxPoint(10, 170)) << first;
    }
}

namespace {

// Records what the drop target hands on; puts the canvas size and the
// drag-over flag back afterwards.
struct drop_fixture : ::testing::Test {
    std::vector<wxString> shows;
    std::vector<std::pair<wxArrayString, wxPoint>> media;
    // These initialisers run before the constructor body, so they read the size as it was before
    // the fixture sets 640 by 360.
    const int old_width = kvn_shell::canvas_width();
    const int old_height = kvn_shell::canvas_height();
    kvn_droptarget target{[this](const wxString& path) { shows.push_back(path); },
                          [this](const wxArrayString& files, wxPoint point) { media.emplace_back(files, point); }};

    drop_fixture() { kvn_shell::set_canvas_size(640, 360); }
    ~drop_fixture() override {
        // A test that stops in the middle of a drag would leave the flag set for the tests after
        // it.
        target.OnLeave();
        kvn_shell::set_canvas_size(old_width, old_height);
    }
};

}  // namespace

TEST_F(drop_fixture, DraggingSetsTheFlagAndLeavingClearsIt) {
    EXPECT_FALSE(kvn_is_file_drag_over());
    // The suggested drag result comes back unchanged, as it does from OnDragOver with another
    // value below.
    EXPECT_EQ(target.OnEnter(1, 2, wxDragCopy), wxDragCopy);
    EXPECT_TRUE(kvn_is_file_drag_over());
    EXPECT_EQ(target.OnDragOver(3, 4, wxDragMove), wxDragMove);
    EXPECT_TRUE(kvn_is_file_drag_over());
    target.OnLeave();
    EXPECT_FALSE(kvn_is_file_drag_over());
    EXPECT_TRUE(shows.empty());
    EXPECT_TRUE(media.empty());
}

TEST_F(drop_fixture, DropHandsTheFilesOnClearsTheFlagAndDeclines) {
    // The flag is raised first, so that the check after the drop shows the drop itself clearing
    // it, without OnLeave.
    target.OnDragOver(0, 0, wxDragCopy);
    // The result is false although the handler gets the files, so it says nothing about whether
    // the drop was used.
    EXPECT_FALSE(target.OnDropFiles(5, 6, names({"/shows/evening.kvn"})));
    EXPECT_FALSE(kvn_is_file_drag_over());
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0], "/shows/evening.kvn");
    EXPECT_TRUE(media.empty());

    target.OnDragOver(0, 0, wxDragCopy);
    EXPECT_FALSE(target.OnDropFiles(5, 60, names({"/shows/evening.kvn", "/media/a.png"})));
    EXPECT_FALSE(kvn_is_file_drag_over());
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0].first, names({"/shows/evening.kvn", "/media/a.png"}));
    EXPECT_EQ(media[0].second, wxPoint(5, 300));  // canvas height 360 - 60
    EXPECT_EQ(shows.size(), 1u);
}

TEST_F(drop_fixture, ExceptionOnTheWayIsLoggedAndTheDropDeclined) {
    kvn_test::log_recorder log;
    // One handler throws a standard exception and the other a plain int, so catching
    // std::exception alone would not be enough. Both end in the same log text, without the
    // exception's own words.
    kvn_droptarget failing([](const wxString&) { throw std::runtime_error("unreadable"); },
                           [](const wxArrayString&, wxPoint) { throw 42; });
    // The first list takes the path to the show handler and the second the path to the media
    // handler, so each of the two throws once.
    for (const wxArrayString& files : {names({"/shows/broken.kvn"}), names({"/media/a.png"})}) {
        failing.OnDragOver(0, 0, wxDragCopy);
        EXPECT_FALSE(failing.OnDropFiles(0, 0, files));
        EXPECT_FALSE(kvn_is_file_drag_over());
    }
    EXPECT_EQ(log.texts(wxLOG_Message), (std::vector<std::string>{"S002:Drop File Error", "S002:Drop File Error"}));
}
