// GPU picking: ids drawn as colours with the picking shader files and
// read back under a position (under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/glsl/kvn_glsl_test_fixture.h"
#include "foundation/glsl/kvn_object_selection_render_helper.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Draws rectangles whose colours stand for object ids and checks that
// kvn_object_selection_render_helper reads the same ids back under a position. The fixture adds a
// change of working folder to the GL set-up, because the helper's shader files are found relative
// to that folder; it must happen before a helper is constructed. Helpers share one picking program
// and are counted while they live.
class ObjectPicking : public kvn_test::glsl_test {
protected:
    void SetUp() override {
        kvn_test::glsl_test::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        // The shader files are resources beside the program.
        const char* resources_env = std::getenv("KVN_TEST_RESOURCES");
        ASSERT_NE(resources_env, nullptr) << "KVN_TEST_RESOURCES is set by the test main";
        resources_folder_.emplace(resources_env);
        ASSERT_TRUE(
            std::filesystem::exists(working_dir_path("shaders/general/general_object_select.frag").utf8_string()));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: first the working folder, then the GL fixture.
        resources_folder_.reset();
        kvn_test::glsl_test::TearDown();
    }

private:
    // Optional because the folder is known only in SetUp, and so that TearDown can restore the old
    // one at a chosen moment.
    std::optional<kvn_test::scoped_cwd> resources_folder_;
};

TEST_F(ObjectPicking, IdsAreReadBackFromTheirColour) {
    kvn_object_selection_render_helper helper;
    draw_in_pixels();  // black background
    helper.bind();
    helper.set_id(300);
    fill(kvn_rect(0.0f, 0.0f, 20.0f, size));
    // 16777215 is 0xFFFFFF, the largest id that fits three colour bytes.
    helper.set_id(16777215);
    fill(kvn_rect(20.0f, 0.0f, 40.0f, size));
    // Needs all three bytes: 70000 = 112 + 17 * 256 + 1 * 65536, drawn as (112, 17, 1).
    helper.set_id(70000);
    fill(kvn_rect(40.0f, 0.0f, 50.0f, size));

    EXPECT_EQ(helper.read_id(5, 5), 300);
    // Red holds the low byte: 300 = 44 + 1 * 256.
    EXPECT_EQ(rgb(5, 5), "44,1,0") << "300 as (44, 1, 0) / 255";
    EXPECT_EQ(helper.read_id(30, 40), 16777215);
    EXPECT_EQ(helper.read_id(45, 63), 70000);
    EXPECT_EQ(helper.read_id(60, 10), kvn_object_selection_render_helper::no_object) << "black background";
    EXPECT_EQ(helper.read_id(5, 6), 300) << "each read answers for its own position";
    EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectPicking, SharedObjectsLiveWithTheInstances) {
    {
        kvn_object_selection_render_helper first;
        kvn_object_selection_render_helper second;
        EXPECT_EQ(kvn_object_selection_render_helper::live_count(), 2);
        EXPECT_EQ(cached_entries(), 1u) << "one picking program for both";
    }
    EXPECT_EQ(kvn_object_selection_render_helper::live_count(), 0);
    kvn_object_selection_render_helper again;  // sets the shared objects up anew
    draw_in_pixels();
    again.bind();
    again.set_id(5);
    fill(kvn_rect(0.0f, 0.0f, size, size));
    EXPECT_EQ(again.read_id(1, 1), 5);
}

}  // namespace
