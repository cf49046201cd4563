// Layout units, the model-view scale in pixels, block-compressed image
// sizes and the memory total: logic that needs no display. GL calls made
// on the way are recorded and swallowed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_mem_total.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// The shadow GL state and the canvas size belong to the whole process. SetUp gives each test a new
// shadow, so no matrix from an earlier test shows through, and TearDown clears the size.
class LayoutUnits : public ::testing::Test {
protected:
    void SetUp() override {
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(1700, 850);  // 17 x 8.5 units, 100 pixels a unit
    }
    void TearDown() override { kvn_shell::set_canvas_size(0, 0); }
    kvn_test::gl_call_recorder gl{false};
};

}  // namespace

TEST_F(LayoutUnits, SeventeenUnitsSpanTheCanvasWidth) {
    // 17 units over 1700 pixels make 0.01 units a pixel, so pixel 850 lands at 8.5.
    EXPECT_DOUBLE_EQ(layout_units_per_pixel(), 0.01);
    EXPECT_DOUBLE_EQ(pixels_per_layout_unit(), 100.0);
    const auto [x, y] = pixels_to_layout({850.0, 425.0});
    EXPECT_DOUBLE_EQ(x, 8.5);
    EXPECT_DOUBLE_EQ(y, 4.25);

    // A new canvas size takes effect at once: the scale follows the current width, and the right
    // edge is again 17.
    kvn_shell::set_canvas_size(1920, 1080);
    EXPECT_DOUBLE_EQ(pixels_to_layout({1920.0, 0.0}).first, 17.0);
}

TEST_F(LayoutUnits, LayoutRectanglesTurnIntoGlPixelsWithYUp) {
    struct row {
        kvn_rect layout;  // y down from the top, 8.5 units high
        kvn_rect pixels;  // y up from the bottom
    };
    // The flip swaps the vertical ends. In the second row layout y 0.5 becomes (8.5 - 0.5) * 100 =
    // 800, the upper end y2, and 2.5 becomes 600, the lower end y1, so y1 stays the smaller one.
    const row rows[] = {
        {{0, 0, 17, 8.5f}, {0, 0, 1700, 850}},       // the whole canvas
        {{1, 0.5f, 3, 2.5f}, {100, 600, 300, 800}},  // near the top left
        {{16, 8, 17, 8.5f}, {1600, 0, 1700, 50}},    // the bottom right corner
    };
    for (const auto& r : rows) {
        const kvn_rect p = layout_to_pixels_rect(r.layout);
        EXPECT_NEAR(p.x1, r.pixels.x1, 1e-3) << "layout y1 " << r.layout.y1;
        EXPECT_NEAR(p.y1, r.pixels.y1, 1e-3) << "layout y1 " << r.layout.y1;
        EXPECT_NEAR(p.x2, r.pixels.x2, 1e-3) << "layout y1 " << r.layout.y1;
        EXPECT_NEAR(p.y2, r.pixels.y2, 1e-3) << "layout y1 " << r.layout.y1;
    }
}

TEST_F(LayoutUnits, ModelviewScaleInPixelsComesFromTheShadowMatrix) {
    matrix_mode_modelview();
    load_identity_matrix();
    EXPECT_DOUBLE_EQ(get_modelview_scale_pixels().first, 100.0);
    // The factors multiply the 100 pixels of a unit: 0.5 gives 50 across and 2 gives 200 up.
    scale_matrix(0.5f, 2.0f, 1.0f);
    rotate_matrix(0.0f, 0.0f, 0.0f, 1.0f);  // skipped: the scale stays readable
    const auto [sx, sy] = get_modelview_scale_pixels();
    EXPECT_DOUBLE_EQ(sx, 50.0);
    EXPECT_DOUBLE_EQ(sy, 200.0);
    EXPECT_EQ(gl.count("GetFloatv"), 0) << "answered without asking GL";
}

TEST(CompressedImageSize, CountsWholeFourByFourBlocks) {
    struct row {
        int width, height;
        GLenum format;
        std::size_t bytes;
    };
    // Sides round up to blocks of four pixels, each 8 or 16 bytes by format. 5 x 5 takes 2 x 2
    // blocks of 16 bytes, 64 in all; height 1082 counts as 1084. The one-block minimum holds for
    // the image and not for each side: 0 x 7 gives 16, not 32. Formats without a fixed block
    // layout, such as the generic GL_COMPRESSED_RGBA, give 0.
    const row rows[] = {
        {1, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
        {5, 5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 64},
        {0, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8},  // empty image: one block's minimum
        {0, 7, GL_COMPRESSED_RGBA_BPTC_UNORM, 16},
        {1920, 1080, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 1920 * 1080 / 2},
        {1920, 1082, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 1920 * 1084},
        {8, 4, GL_COMPRESSED_RED_RGTC1, 16},
        {4, 4, 0x83A0, 8},   // GL_RGB_S3TC
        {4, 4, 0x83A1, 8},   // GL_RGB4_S3TC
        {4, 4, 0x83A2, 16},  // GL_RGBA_S3TC
        {4, 4, 0x83A3, 16},  // GL_RGBA4_S3TC
        {64, 64, GL_RGBA8, 0},
        {64, 64, GL_COMPRESSED_RGBA, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(compressed_image_size(r.width, r.height, 1, r.format), r.bytes)
            << r.width << "x" << r.height << " format 0x" << std::hex << r.format;
    }
}

TEST(MemTotal, ReadsTheSystemsMemTotalLine) {
    std::ifstream meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo) << "this test reads /proc/meminfo";
    std::string line;
    // Stays at -1 when the line is not found, so the check for a positive number fails instead of
    // comparing against nothing.
    int expected = -1;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemTotal:", 0) == 0) {
            // Skips the nine characters of "MemTotal:"; the stream then passes over the spaces and
            // stops before the unit, so the number is compared as the system lists it, in kB.
            std::istringstream(line.substr(9)) >> expected;
            break;
        }
    }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(read_mem_total(), expected);
}
