/*
 * Pins down the picture behind the output cursor and then the cursor built from it, for both
 * values of the flag. The picture is a 32 by 32 image with no alpha channel, a black mask and its
 * hotspot in the top-left corner. With the flag set, two opaque pixels appear; otherwise the whole
 * picture is masked out. The picture test asks for no GUI, while the cursor test first requires
 * one.
 */
#include "outwin/kvn_output_cursor.h"

#include <gtest/gtest.h>

#include <array>

#include "support/kvn_test_env.h"

namespace {

std::array<int, 3> rgb(const wxImage& image, int column, int row) {
    return {image.GetRed(column, row), image.GetGreen(column, row), image.GetBlue(column, row)};
}

}  // namespace

TEST(OutputCursor, PictureIsTransparentBlackWithAnOptionalTwoPixelMark) {
    for (bool tiny : {false, true}) {
        const wxImage image = kvn_output_cursor_image(tiny);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), 32);
        EXPECT_EQ(image.GetHeight(), 32);
        EXPECT_FALSE(image.HasAlpha());
        ASSERT_TRUE(image.HasMask());
        EXPECT_EQ((std::array<int, 3>{image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()}),
                  (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 0);
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 0);
        int marked = 0;
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 32; ++column) {
                // Counting over the whole picture makes a stray pixel anywhere fail the test.
                if (rgb(image, column, row) != std::array<int, 3>{0, 0, 0}) ++marked;
            }
        }
        EXPECT_EQ(marked, tiny ? 2 : 0);
        if (tiny) {
            EXPECT_EQ(rgb(image, 0, 0), (std::array<int, 3>{255, 255, 255}));
            EXPECT_EQ(rgb(image, 0, 1), (std::array<int, 3>{10, 10, 10}));
            EXPECT_FALSE(image.IsTransparent(0, 0));
            EXPECT_FALSE(image.IsTransparent(0, 1));
        }
        EXPECT_TRUE(image.IsTransparent(1, 0));
    }
}

TEST(OutputCursor, CursorIsMadeFromThePicture) {
    ASSERT_TRUE(kvn_test::require_gui());
    EXPECT_TRUE(kvn_make_output_cursor(true).IsOk());
    EXPECT_TRUE(kvn_make_output_cursor(false).IsOk());
}
