// Counting graphics adapters and mapped displays through the display
// library, with a fake library: which library files load, missing entry
// points, adapters told apart by their bus number, several displays on one
// adapter, and displays that are not listed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_winsetup_fakes.h"
#include "platform/display/kvn_adl_null_library.h"

namespace {

using kvn_test::fake_adl_library;

// (adapter ordinal, display number, display name) of each listed display.
struct listed {
    int ordinal;
    int number;
    std::string name;
    // Compares member by member, which lets whole lists be checked with one EXPECT_EQ.
    bool operator==(const listed&) const = default;
};

// Keeps the order of displays(), so the rows check the order as well as the contents.
std::vector<listed> listing(const kvn_adl_access& access) {
    std::vector<listed> result;
    for (const kvn_adl_display& d : access.displays())
        result.push_back({d.adapter_ordinal, d.display_number, d.display_name});
    return result;
}

// Gives default settings for any device, for tests that look only at counts and names.
kvn_adl_display_settings no_settings(const std::string&) { return {}; }

TEST(AdlAccess, CountsAdaptersAndMappedDisplays) {
    struct row {
        const char* what;
        // Changes a fresh fake before open() is called, so no row sees the state of another.
        std::function<void(fake_adl_library&)> arrange;
        bool opens;
        int gpus;
        std::vector<listed> displays;
        int on_gpu_0;
        int on_gpu_1;
    };
    const int connected = kvn_adl_display_connected;
    const int mapped = kvn_adl_display_mapped;
    const row rows[] = {
        {"no library file", [](fake_adl_library& l) { l.loadable.clear(); }, false, 0, {}, 0, 0},
        {"only the second library file",
         [](fake_adl_library& l) {
             // Replacing the list makes the first file name fail to load, so open() has to go on
             // to this one.
             l.loadable = {"atiadlxy.dll"};
             l.add_adapter(0, 3, "DP-1");
         },
         true,
         1,
         {{0, 1, "DP-1"}},
         1,
         0},
        {"an entry point missing",
         [](fake_adl_library& l) {
             // The file loads and an adapter is present, yet one missing function is enough for
             // open() to fail and for the counts to stay 0.
             l.missing_entry_points = {"ADL_Display_Property_Get"};
             l.add_adapter(0, 3, "DP-1");
         },
         false,
         0,
         {},
         0,
         0},
        {"context not created",
         [](fake_adl_library& l) {
             // The library and its functions are found here, but a failed context still counts as
             // not open.
             l.context_result = -1;
             l.add_adapter(0, 3, "DP-1");
         },
         false,
         0,
         {},
         0,
         0},
        {"no adapters", [](fake_adl_library&) {}, true, 0, {}, 0, 0},
        {"two adapters, one display each",
         [](fake_adl_library& l) {
             // Ordinals start at 0 and display numbers at 1. The numbers run on across adapters,
             // so the second adapter's display is number 2.
             l.add_adapter(0, 3, "DP-1");
             l.add_adapter(1, 4, "DP-2");
         },
         true,
         2,
         {{0, 1, "DP-1"}, {1, 2, "DP-2"}},
         1,
         1},
        {"two displays on one adapter",
         [](fake_adl_library& l) { l.add_adapter(0, 3, "DP-1", 2); },
         true,
         1,
         {{0, 1, "DP-1"}, {0, 2, "DP-1"}},
         2,
         0},
        {"two adapter records of one card (same bus)",
         [](fake_adl_library& l) {
             // The second argument is the bus number. Two records on bus 5 make one adapter, so
             // both displays get ordinal 0 while their names stay apart.
             l.add_adapter(0, 5, "DP-1");
             l.add_adapter(1, 5, "DP-2");
         },
         true,
         1,
         {{0, 1, "DP-1"}, {0, 2, "DP-2"}},
         2,
         0},
        {"back to an earlier bus counts again",
         [](fake_adl_library& l) {
             // The buses run 3, 4, 3. A record joins an adapter only when its bus equals that of
             // the record just before it, so the third one counts as a new adapter.
             l.add_adapter(0, 3, "DP-1");
             l.add_adapter(1, 4, "DP-2");
             l.add_adapter(2, 3, "DP-3");
         },
         true,
         3,
         {{0, 1, "DP-1"}, {1, 2, "DP-2"}, {2, 3, "DP-3"}},
         1,
         1},
        {"unmapped, foreign and inactive displays ignored",
         [=](fake_adl_library& l) {
             // The last argument adds no displays, so this adapter has only the three pushed
             // below. Each of them fails one condition, and an adapter without a usable display is
             // not counted.
             l.add_adapter(0, 3, "DP-1", 0);
             l.displays[0].push_back({1, 0, connected});           // connected, not mapped
             l.displays[0].push_back({2, 0, mapped});              // mapped, not connected
             l.displays[0].push_back({3, 7, connected | mapped});  // reported under another adapter
             l.add_adapter(1, 4, "DP-2");
             // Adapter 1 has a proper display but is inactive. HDMI-1 therefore gets ordinal 0 and
             // number 1: what is skipped uses up no numbers.
             l.inactive = {1};
             l.add_adapter(2, 6, "HDMI-1");
         },
         true,
         1,
         {{0, 1, "HDMI-1"}},
         1,
         0},
    };
    for (const row& r : rows) {
        fake_adl_library library;
        r.arrange(library);
        kvn_adl_access access(library, no_settings);
        EXPECT_EQ(access.open(), r.opens) << r.what;
        EXPECT_EQ(access.gpu_count(), r.gpus) << r.what;
        EXPECT_EQ(listing(access), r.displays) << r.what;
        EXPECT_EQ(access.display_count_on_gpu(0), r.on_gpu_0) << r.what;
        // Asked in every row, also when there is no second adapter; the answer is then 0.
        EXPECT_EQ(access.display_count_on_gpu(1), r.on_gpu_1) << r.what;
    }
}

TEST(AdlAccess, TriesBothLibraryFilesInOrderAndLoadsOnce) {
    fake_adl_library library;
    library.loadable = {"atiadlxy.dll"};
    kvn_adl_access access(library, no_settings);
    ASSERT_TRUE(access.open());
    // The first name is tried although only the second can load, which fixes the order.
    EXPECT_EQ(library.load_attempts, (std::vector<std::string>{"atiadlxx.dll", "atiadlxy.dll"}));
    EXPECT_EQ(library.contexts_created, 1);

    // Once loaded, the library and its context stay; nothing is loaded again.
    ASSERT_TRUE(access.open());
    EXPECT_EQ(library.load_attempts.size(), 2u);
    EXPECT_EQ(library.contexts_created, 1);
}

TEST(AdlAccess, DisplaysTakeTheCurrentSettingsOfTheirDevice) {
    fake_adl_library library;
    library.add_adapter(0, 3, "DP-1");
    library.add_adapter(1, 4, "DP-2");
    // Declared before the access object because the callback writes into it by reference.
    std::vector<std::string> asked;
    kvn_adl_access access(library, [&asked](const std::string& device) {
        asked.push_back(device);
        // Only DP-2 has settings; DP-1 gets the defaults, which stand for an unknown device.
        return device == "DP-2" ? kvn_adl_display_settings{1920, 0, 1280, 720} : kvn_adl_display_settings{};
    });
    ASSERT_TRUE(access.open());
    ASSERT_EQ(access.displays().size(), 2u);
    const kvn_adl_display& second = access.displays()[1];
    EXPECT_EQ(second.logical_display_index, 10);
    EXPECT_EQ(wxRect(second.x, second.y, second.width, second.height), wxRect(1920, 0, 1280, 720));
    // The display stays in the list without settings, with a width of 0.
    EXPECT_EQ(access.displays()[0].width, 0) << "a device the monitor layer does not know has no settings";
    // Each display's device is looked up once, in list order, and reading the list several times
    // above adds no further lookups.
    EXPECT_EQ(asked, (std::vector<std::string>{"DP-1", "DP-2"}));
}

TEST(AdlAccess, TheSystemHasNoLibrary) {
    kvn_adl_null_library none;
    kvn_adl_access access(none, no_settings);
    // A failed open() leaves an object that can still be queried and reports no adapters or
    // displays.
    EXPECT_FALSE(access.open());
    EXPECT_EQ(access.gpu_count(), 0);
    EXPECT_TRUE(access.displays().empty());
}

}  // namespace
