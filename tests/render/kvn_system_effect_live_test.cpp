// The passes of live cameras: YUYV and NV12 samples as the device delivers
// them, and 32-bit RGB stored bottom row first or top row first, all come
// out upright and opaque, as a movie's frame comes out of its passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_sysfx_fixture.h"

namespace {

using namespace kvn_sysfx_test;

constexpr int live_width = 4;
constexpr int live_height = 4;
// BT.601 limited-range samples of red and blue, and their colours.
constexpr int red_y = 81, red_u = 90, red_v = 240;
constexpr int blue_y = 41, blue_u = 240, blue_v = 110;
const rgba live_red{255, 0, 0, 255};
const rgba live_blue{0, 0, 255, 255};

// The texels a row of the live camera's ring holds for the layout: YUV
// samples four bytes to a texel, half the width.
int live_texels(const std::string& layout) {
    return layout == "YUYV" || layout == "NV12" ? live_width / 2 : live_width;
}

// A picture whose top row is red and every other row blue, in the layout
// of the pass, padded to a texture of live_texels x live_height texels.
bytes live_frame(const std::string& layout) {
    bytes data;
    const auto is_top = [](int row) { return row == 0; };
    if (layout == "YUYV") {
        for (int row = 0; row < live_height; ++row)
            for (int pair = 0; pair < live_width / 2; ++pair) {
                const bool top = is_top(row);
                const int y = top ? red_y : blue_y;
                data.insert(data.end(),
                            {static_cast<unsigned char>(y), static_cast<unsigned char>(top ? red_u : blue_u),
                             static_cast<unsigned char>(y), static_cast<unsigned char>(top ? red_v : blue_v)});
            }
    } else if (layout == "NV12") {
        for (int row = 0; row < live_height; ++row)
            for (int x = 0; x < live_width; ++x)
                data.push_back(static_cast<unsigned char>(is_top(row) ? red_y : blue_y));
        // One chroma row per two luma rows: the top pair red, the rest blue.
        for (int row = 0; row < live_height / 2; ++row)
            for (int x = 0; x < live_width / 2; ++x) {
                data.push_back(static_cast<unsigned char>(row == 0 ? red_u : blue_u));
                data.push_back(static_cast<unsigned char>(row == 0 ? red_v : blue_v));
            }
    } else {
        // 32-bit RGB with a fourth byte of 0: top row first, or bottom row
        // first ("RGB32 bottom up").
        for (int stored = 0; stored < live_height; ++stored) {
            const int row = layout == "RGB32 bottom up" ? live_height - 1 - stored : stored;
            const rgba& colour = is_top(row) ? live_red : live_blue;
            for (int x = 0; x < live_width; ++x)
                data.insert(data.end(), {static_cast<unsigned char>(colour[2]), static_cast<unsigned char>(colour[1]),
                                         static_cast<unsigned char>(colour[0]), 0});
        }
    }
    data.resize(static_cast<std::size_t>(live_texels(layout)) * live_height * 4, 0);
    return data;
}

struct live_case {
    const char* label;
    const char* pass;
    const char* layout;
};

class LivePasses : public sysfx_test, public ::testing::WithParamInterface<live_case> {};

TEST_P(LivePasses, ComeOutUprightAndOpaque) {
    const live_case& c = GetParam();
    show_frames({frame_texture(live_texels(c.layout), live_height, live_frame(c.layout))}, live_width, live_height,
                0.0f, kvn_media_kind::live);
    const int out = render(c.pass, live_width, live_height);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out)) << c.pass;
    const auto texture = static_cast<GLuint>(out);
    // Upright as a movie frame comes out: GL's top row is the picture's
    // top row.
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(texture, live_width, live_height, 1, live_height - 1), live_red, 6))
        << c.pass;
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(texture, live_width, live_height, 2, 0), live_blue, 6)) << c.pass;
}

INSTANTIATE_TEST_SUITE_P(Passes, LivePasses,
                         ::testing::Values(live_case{"Yuy2", "sys_YUY2_BGRA", "YUYV"},
                                           live_case{"Nv12", "sys_NV12_BGRA", "NV12"},
                                           live_case{"RgbBottomUp", "sys_live_remove_alpha", "RGB32 bottom up"},
                                           live_case{"RgbTopDown", "sys_live_remove_alpha_flip_vertical", "RGB32"}),
                         [](const ::testing::TestParamInfo<live_case>& info) { return std::string(info.param.label); });

}  // namespace
