// The passes of media whose frames are stored bottom row first (picture
// folders): "0-No-Effect" and "sys_SlowMotion" bring the picture out the
// same way up as a movie's frame (stored top row first) comes out of its
// passes, and slow motion blends the neighbouring frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_sysfx_fixture.h"

namespace {

using namespace kvn_sysfx_test;

constexpr int bottom_up_width = 4;
constexpr int bottom_up_height = 6;
const rgba bottom_row_colour{250, 0, 0, 255};

class BottomUpPass : public sysfx_test {
protected:
    // A frame stored bottom row first: its stored first row (the
    // picture's bottom row) red, every other row of colour.
    static GLuint bottom_up_frame(rgba colour) {
        bytes pixels;
        for (int row = 0; row < bottom_up_height; ++row) {
            const rgba& shown = row == 0 ? bottom_row_colour : colour;
            for (int x = 0; x < bottom_up_width; ++x)
                for (int channel : {2, 1, 0, 3}) pixels.push_back(shown[channel]);
        }
        return frame_texture(bottom_up_width, bottom_up_height, pixels);
    }
};

const std::vector<rgba> bottom_up_colours = {{0, 0, 200, 255}, {0, 200, 0, 255}, {200, 200, 200, 255}};

struct bottom_up_case {
    const char* label;  // the test's name
    const char* name;
    float position;  // the clip's frame position
    rgba top;        // the picture's top row
};

class BottomUpPasses : public BottomUpPass, public ::testing::WithParamInterface<bottom_up_case> {};

TEST_P(BottomUpPasses, ComeOutUpright) {
    const bottom_up_case& c = GetParam();
    std::vector<GLuint> frames;
    for (const rgba& colour : bottom_up_colours) frames.push_back(bottom_up_frame(colour));
    show_frames(frames, bottom_up_width, bottom_up_height, c.position);
    const int out = render(c.name, bottom_up_width, bottom_up_height);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    const auto texture = static_cast<GLuint>(out);
    // Upright as a movie frame comes out: GL's bottom row is the
    // picture's bottom row.
    EXPECT_TRUE(kvn_test::near_rgba(colour_of(texture, bottom_up_width, bottom_up_height, 1, 0), bottom_row_colour, 2));
    EXPECT_TRUE(
        kvn_test::near_rgba(colour_of(texture, bottom_up_width, bottom_up_height, 1, bottom_up_height - 1), c.top, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Passes, BottomUpPasses,
    ::testing::Values(bottom_up_case{"NoEffect", "0-No-Effect", 1.0f, bottom_up_colours[1]},
                      bottom_up_case{"SlowMotionOnAFrame", "sys_SlowMotion", 1.0f, bottom_up_colours[1]},
                      bottom_up_case{"SlowMotionHalfway", "sys_SlowMotion", 1.5f, {100, 200, 100, 255}}),
    [](const ::testing::TestParamInfo<bottom_up_case>& info) { return std::string(info.param.label); });

}  // namespace
