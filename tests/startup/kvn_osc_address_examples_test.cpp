// The example control addresses offered by the External IO dialog.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "startup/kvn_osc_address_examples.h"

namespace {

// The row that divides groups of addresses; it is compared as a whole text, so its eight dashes
// must match the list exactly.
const wxString separator = "--------";

TEST(OscAddressExamples, HasEveryRowInOrder) {
    // ASSERT rather than EXPECT: the rows below index up to 156, the last entry of a list of 157.
    ASSERT_EQ(kvn_osc_address_examples.size(), 157u);
    struct row {
        std::size_t index;
        const char* entry;
    };
    // Samples, mostly at the edges of groups: 7 and 62 follow a separator, 18, 29, 101 and 146
    // stand just before one, and 156 ends the list. An entry added or lost shifts the rows after
    // it and shows up here.
    for (auto [index, entry] : {
             row{0, "/kvn/keystone_io_animator"},
             row{7, "/kvn/playlist/gotostart"},
             row{14, "/kvn/playlist/container/active/column/0/row/1"},
             row{18, "/kvn/playlist/container/active/column/1/row/1/layer/active/clip/effect/1/param/1"},
             row{29, "/kvn/set/active_patch_action_indexed"},
             row{62, "/kvn/preload/trigger/1"},
             row{92, "/kvn/fixture/1/layer/clip/effectfolder"},
             row{101, "/kvn/fixture/1/layer/clip/effect/1/color/1/blue"},
             row{146, "/kvn/track/1/layer/1/clip/effect/3/param/2"},
             row{151, "/kvn/keystone/element/active/video_track_number"},
             row{156, "/kvn/keystone/element/active/pivot/col/1/row/1/yposition"},
         })
        EXPECT_EQ(kvn_osc_address_examples[index], entry) << "index " << index;
}

TEST(OscAddressExamples, SeparatorsStandExactlyBetweenTheGroups) {
    // Comparing whole sets catches a missing separator as well as an extra one.
    const std::set<std::size_t> expected{6, 19, 30, 42, 48, 61, 64, 102, 112, 122, 136, 147};
    std::set<std::size_t> found;
    for (std::size_t i = 0; i < kvn_osc_address_examples.size(); ++i)
        if (kvn_osc_address_examples[i] == separator) found.insert(i);
    EXPECT_EQ(found, expected);
}

TEST(OscAddressExamples, EveryAddressIsShortAsciiUnderTheProgramRoot) {
    for (const wxString& entry : kvn_osc_address_examples) {
        EXPECT_LE(entry.length(), 80u) << entry;
        EXPECT_TRUE(entry.IsAscii()) << entry;
        if (entry != separator) {
            EXPECT_TRUE(entry.StartsWith("/kvn/")) << entry;
            EXPECT_FALSE(entry.EndsWith("/")) << entry;
            // A double slash would mean an empty element inside the address.
            EXPECT_EQ(entry.Find("//"), wxNOT_FOUND) << entry;
        }
    }
}

// The effect addresses of the active clip are offered twice; every other
// address stands once.
TEST(OscAddressExamples, OnlyTheActiveClipEffectBlockRepeats) {
    // Rows 103 to 111 come back as rows 137 to 145, an offset of 34.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(kvn_osc_address_examples[103 + i], kvn_osc_address_examples[137 + i]) << "offset " << i;

    std::map<wxString, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < kvn_osc_address_examples.size(); ++i)
        if (kvn_osc_address_examples[i] != separator) positions[kvn_osc_address_examples[i]].push_back(i);
    // 157 rows less 12 separators less 9 repeats leaves 136 different addresses.
    EXPECT_EQ(positions.size(), 157u - 12u - 9u);
    for (const auto& [address, at] : positions)
        if (at.size() > 1) {
            // Stops before at[1] is read should the count differ. Positions were added in rising
            // order, so at[0] is the first copy.
            ASSERT_EQ(at.size(), 2u) << address;
            EXPECT_GE(at[0], 103u) << address;
            EXPECT_LE(at[0], 111u) << address;
            EXPECT_EQ(at[1], at[0] + 34) << address;
        }
}

}  // namespace
