// The media cache's live devices over fake capture devices: the listed
// names with their duplicates numbered, the devices opened at start-up by
// their state, opening by name and its failures.
#include "media/kvn_remote_media_name.h"
#include "media/live/kvn_live_fixture.h"

using namespace kvn_live_test;

namespace {

class live_cache_test : public live_test {
protected:
    std::string three_cameras() {
        const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
        return entry("USB Video", 4, 2, 25, "YUYV", file) + ";" + entry("Desk Cam", 4, 2, 25, "YUYV", file) + ";" +
               entry("USB Video", 4, 2, 25, "YUYV", file) + ";" + entry("USB Video", 4, 2, 25, "YUYV", file);
    }
    std::vector<wxString> names(const wxArrayString& list) { return {list.begin(), list.end()}; }
};

TEST_F(live_cache_test, ListsEveryDeviceWithLaterDuplicatesNumberedAndOpensOnlyKnownOnes) {
    devices.set(three_cameras());
    (*config)->set_string("/media/live/USB_Video_1", "opening_state", "known");
    kvn_globalmediacache& made = make_cache();
    EXPECT_EQ(names(made.get_live_device_names()),
              (std::vector<wxString>{"USB Video", "Desk Cam", "USB Video|1", "USB Video|2"}));
    EXPECT_EQ(names(made.get_live_media_names()), std::vector<wxString>{"USB_Video_1"});
    ASSERT_NE(made.find_media("USB Video|1"), nullptr);
    EXPECT_EQ(made.find_media("USB Video|1")->get_media_kind(), kvn_media_kind::live);
    EXPECT_EQ(made.find_media("USB Video"), nullptr);
    // Reading a state writes the default for a device never seen.
    EXPECT_EQ((*config)->get_string("/media/live/Desk_Cam", "opening_state", "x"), "unknown");
}

TEST_F(live_cache_test, WithoutIgnoreUnknownEveryDeviceOpensAndWithoutOpenNoneIsListed) {
    devices.set(three_cameras());
    (*config)->set_bool("/media/live/", "ignoreunknown", false);
    EXPECT_EQ(make_cache().get_live_media_names().size(), 4u);
    (*config)->set_bool("/media/live/", "open", false);
    kvn_globalmediacache& closed = make_cache();
    EXPECT_TRUE(closed.get_live_device_names().empty());
    EXPECT_TRUE(closed.get_live_media_names().empty());
}

TEST_F(live_cache_test, OpeningTwiceOpensOnceAndTheMediaNameFindsTheCamera) {
    devices.set(three_cameras());
    kvn_globalmediacache& made = make_cache();
    EXPECT_TRUE(made.get_live_media_names().empty());
    EXPECT_TRUE(made.open_live_media("Desk Cam"));
    EXPECT_TRUE(made.open_live_media("Desk Cam"));
    EXPECT_EQ(made.get_live_media_names().size(), 1u);
    EXPECT_EQ(made.get_media_of_kind(kvn_media_kind::live).size(), 1u);
    // A clip (or remote control) names it by its device name or its key;
    // a listed device that is not open yet opens.
    kvn_cached_media* by_name = made.open_media("Desk Cam", false, false);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name, made.open_media("Desk_Cam", false, false));
    kvn_cached_media* listed = made.open_media("USB Video|2", false, false);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->get_media_kind(), kvn_media_kind::live);
    EXPECT_FALSE(logged_text("ME016"));
    // Remote control may name a listed camera, an open one by its key, but
    // no other name.
    EXPECT_NE(made.open_remote_media("Desk Cam"), nullptr);
    EXPECT_NE(made.open_remote_media("USB_Video_2"), nullptr);
    EXPECT_EQ(made.open_remote_media("Other Cam"), nullptr);
}

TEST_F(live_cache_test, FailedOpensAreReportedAndLeaveTheMapUnchanged) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    devices.set(entry("Gone", 4, 2, 25, "YUYV", file + ".missing") + ";" + entry("Here", 4, 2, 25, "YUYV", file));
    kvn_globalmediacache& made = make_cache();
    const std::size_t before = made.copy_media_map().size();
    EXPECT_FALSE(made.open_live_media("Nowhere"));
    EXPECT_TRUE(logged_text("not opening Nowhere  / cannot find media"));
    // A device that cannot be bound throws inside the opening.
    EXPECT_FALSE(made.open_live_media("Gone"));
    EXPECT_TRUE(logged_text("ME001:Cannot open live device Gone"));
    EXPECT_EQ(made.copy_media_map().size(), before);
    EXPECT_TRUE(made.get_live_media_names().empty());
}

TEST_F(live_cache_test, StatesAndKeysUseTheSanitisedName) {
    kvn_globalmediacache& made = make_cache();
    EXPECT_EQ(sanitize_live_device_name("NDI: Studio (Cam 1)"), "NDI__Studio__Cam_1_");
    EXPECT_FALSE(made.get_live_opening_state("NDI: Studio (Cam 1)"));
    EXPECT_EQ((*config)->get_string("/media/live/NDI__Studio__Cam_1_", "opening_state", "x"), "unknown");
    (*config)->set_string("/media/live/NDI__Studio__Cam_1_", "opening_state", "known");
    EXPECT_TRUE(made.get_live_opening_state("NDI: Studio (Cam 1)"));
    EXPECT_TRUE(made.get_live_opening_state("Kovanta_01"));
    EXPECT_TRUE(made.should_open_live_device("Kovanta_01"));
    EXPECT_FALSE(made.should_open_live_device("Other"));
    (*config)->set_bool("/media/live/", "ignoreunknown", false);
    EXPECT_TRUE(made.should_open_live_device("Other"));
}

}  // namespace
