// Proves the headless GL path: a compatibility-profile context under Xvfb,
// a clear to a colour and a read-back of that colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/kvn_test_gl.h"

TEST(GlSmoke, ClearColourReadsBack) {
    kvn_test::gl_window window(32, 24);
    ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";

    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << mask;

    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 23}, std::pair{16, 12}}) {
        auto px = window.read_pixel(x, y);
        // 8-bit channels: 0.5 and 0.25 round to 127/128 and 63/64 (1 LSB).
        EXPECT_EQ(px[0], 255) << x << "," << y;
        EXPECT_NEAR(px[1], 128, 1) << x << "," << y;
        EXPECT_NEAR(px[2], 64, 1) << x << "," << y;
        EXPECT_EQ(px[3], 255) << x << "," << y;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
