// Text cards drawn in memory: the frame, the text centred, one line per
// line break, "X" for an empty text, the application's icon in the lower
// right corner; and the icon read from its file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_text_card_icon.h"
#include "browser/kvn_text_thumbnail.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

// Grey value at (x, y) counted from the top.
int grey_at(const kvn_fileinfo& record, int x, int y) {
    // Rows are stored bottom-up, so y is flipped: (0, 0) lies at byte 255 * 256 * 3 = 195840. Only
    // the first of the pixel's three bytes is read, which is enough for grey pixels; coloured ones
    // need bgr_at.
    return (*record.thumbnail)[(static_cast<std::size_t>(255 - y) * 256 + static_cast<std::size_t>(x)) * 3];
}

// Blue, green, red at (x, y) counted from the top.
std::array<int, 3> bgr_at(const kvn_fileinfo& record, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(255 - y) * 256 + static_cast<std::size_t>(x)) * 3;
    return {(*record.thumbnail)[at], (*record.thumbnail)[at + 1], (*record.thumbnail)[at + 2]};
}

// The rows (from the top) that hold a dark pixel inside the frame.
std::vector<int> inked_rows(const kvn_fileinfo& record) {
    std::vector<int> rows;
    // Three pixels are left out at each edge: the frame takes two of them, and its black would
    // otherwise count as ink in every row.
    for (int y = 3; y < 253; ++y)
        for (int x = 3; x < 253; ++x)
            if (grey_at(record, x, y) < 128) {
                // A row is added once, at its first dark pixel, so the list ascends without
                // duplicates. The tests rely on this when they take front() and back() as the top
                // and bottom of the text.
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(TextThumbnail, AnEmptyTextDrawsACentredXInAFramedCard) {
    kvn_fileinfo record;
    ASSERT_TRUE(render_text_thumbnail(record, ""));
    ASSERT_TRUE(record.thumbnail);
    EXPECT_EQ(196608u, record.thumbnail->size());
    EXPECT_EQ(256u, record.width);
    EXPECT_EQ(0, grey_at(record, 0, 0));
    EXPECT_EQ(0, grey_at(record, 1, 128));
    EXPECT_EQ(255, grey_at(record, 2, 128));
    EXPECT_EQ(0, grey_at(record, 255, 128));
    EXPECT_EQ(255, grey_at(record, 20, 20));
    const std::vector<int> rows = inked_rows(record);
    ASSERT_FALSE(rows.empty());
    const int middle = (rows.front() + rows.back()) / 2;
    EXPECT_NEAR(128, middle, 6) << "the X is centred vertically (6 px)";
    EXPECT_LT(rows.back() - rows.front(), 30);
}

TEST(TextThumbnail, ALineBreakGivesTwoLines) {
    kvn_fileinfo one;
    kvn_fileinfo two;
    render_text_thumbnail(one, "NoMedia");
    render_text_thumbnail(two, "No\nMedia");
    const std::vector<int> single = inked_rows(one);
    const std::vector<int> double_rows = inked_rows(two);
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(double_rows.empty());
    EXPECT_GT(double_rows.back() - double_rows.front(), single.back() - single.front() + 15);
    bool gap = false;
    // Neighbouring inked rows differ by 1, so a larger step means at least one blank row in
    // between.
    for (std::size_t i = 1; i < double_rows.size(); ++i) gap = gap || double_rows[i] - double_rows[i - 1] > 1;
    EXPECT_TRUE(gap) << "blank rows between the two lines";
}

TEST(TextThumbnail, TheIconSitsTenPixelsInsideTheLowerRightCornerOverTheCardByItsAlpha) {
    // 32 x 32: the left half transparent, the right half opaque red.
    std::vector<std::uint8_t> rgba(32 * 32 * 4, 0);
    for (std::size_t y = 0; y < 32; ++y)
        for (std::size_t x = 16; x < 32; ++x) {
            // Four bytes per pixel, red first and alpha last: (16, 0) starts at byte 64. The card
            // stores blue first, so this red reads back as {0, 0, 255}.
            rgba[(y * 32 + x) * 4] = 255;
            rgba[(y * 32 + x) * 4 + 3] = 255;
        }
    const kvn_text_card_icon icon(32, 32, std::move(rgba));
    ASSERT_FALSE(icon.empty());
    kvn_fileinfo record;
    // With 10 pixels free, the icon covers columns and rows 256 - 10 - 32 = 214 to 245. Its opaque
    // half starts at column 214 + 16 = 230, which gives the coordinates probed below.
    ASSERT_TRUE(render_text_thumbnail(record, "Live / 3", &icon));
    const std::array<int, 3> red{0, 0, 255};
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_EQ(red, bgr_at(record, 245, 245)) << "the lower right corner";
    EXPECT_EQ(red, bgr_at(record, 230, 214)) << "the top row of the opaque half";
    EXPECT_EQ(white, bgr_at(record, 246, 245)) << "10 pixels free to the right";
    EXPECT_EQ(white, bgr_at(record, 245, 246)) << "and below";
    EXPECT_EQ(white, bgr_at(record, 229, 230)) << "the transparent half shows the card";
    EXPECT_EQ(white, bgr_at(record, 230, 213));

    kvn_fileinfo without;
    render_text_thumbnail(without, "Live / 3", nullptr);
    // The same pixel stays white without an icon, so the red above came from the icon and not from
    // the text.
    EXPECT_EQ(white, bgr_at(without, 245, 245));
    // 32 x 32 pixels need 4096 bytes; a buffer of another length leaves the icon empty.
    const kvn_text_card_icon wrong_size(32, 32, std::vector<std::uint8_t>(10));
    EXPECT_TRUE(wrong_size.empty());
}

TEST(TextCardIcon, ReadsAnIconFileAndRefusesMissingDamagedAndOversizedFiles) {
    using namespace kvn_filebrowser_test;
    temp_folder folder;
    make_picture(folder / "icon.ico", "#0000ff", "32x32");
    const kvn_text_card_icon icon = kvn_text_card_icon::load(folder / "icon.ico");
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(32u, icon.width());
    EXPECT_EQ(32u, icon.height());
    const std::vector<std::uint8_t> blue{0, 0, 255, 255};
    EXPECT_EQ(blue, std::vector<std::uint8_t>(icon.pixels().begin(), icon.pixels().begin() + 4));

    // The explicit length of 14 keeps the zero bytes, at the first of which a plain literal would
    // end. The first six bytes form a valid icon header announcing one image, but no usable entry
    // follows.
    write_bytes(folder / "damaged.ico", std::string("\0\0\1\0\1\0 garbage", 14));
    make_picture(folder / "large.png", "white", "300x10");
    for (const std::string name : {"missing.ico", "damaged.ico", "large.png"})
        EXPECT_TRUE(kvn_text_card_icon::load(folder / name).empty()) << name;
}

}  // namespace
