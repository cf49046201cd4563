// Text cards drawn in memory: the frame, the text centred, one line per
// line break, "X" for an empty text.
#include <gtest/gtest.h>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_text_thumbnail.h"

namespace {

// Grey value at (x, y) counted from the top.
int grey_at(const kvn_fileinfo& record, int x, int y) {
    return (*record.thumbnail)[(static_cast<std::size_t>(255 - y) * 256 + static_cast<std::size_t>(x)) * 3];
}

// The rows (from the top) that hold a dark pixel inside the frame.
std::vector<int> inked_rows(const kvn_fileinfo& record) {
    std::vector<int> rows;
    for (int y = 3; y < 253; ++y)
        for (int x = 3; x < 253; ++x)
            if (grey_at(record, x, y) < 128) {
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
    for (std::size_t i = 1; i < double_rows.size(); ++i) gap = gap || double_rows[i] - double_rows[i - 1] > 1;
    EXPECT_TRUE(gap) << "blank rows between the two lines";
}

}  // namespace
