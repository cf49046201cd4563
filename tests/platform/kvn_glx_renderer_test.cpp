// The renderer question asked before any GL context: the test processes run
// with LIBGL_ALWAYS_SOFTWARE=1 under Xvfb, where the answer must be "not
// accelerated" (so canvases ask for no multisampling), the same on every call.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/kvn_glx_renderer.h"

TEST(KvnGlxRenderer, TheSoftwareRendererIsNotAccelerated) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    ASSERT_STREQ(std::getenv("LIBGL_ALWAYS_SOFTWARE"), "1");
    EXPECT_FALSE(kvn_glx_renderer::is_accelerated());
    EXPECT_FALSE(kvn_glx_renderer::is_accelerated());
}
