// What an output window shows, read back from its canvas under Xvfb: the
// clear colour before the first frame, the display mode's colour and name
// for exactly the set number of frames, then the section of the mapped
// output stretched over the window; all windows render before any swaps,
// and the main canvas is current after every operation, also when one
// fails.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "kvn_outwin_fixture.h"
#include "support/kvn_test_working_folder.h"

namespace kvn_outwin_test {
namespace {

using OutputWindowPicture = OutputWindowTest;

TEST_F(OutputWindowPicture, ShowsTheClearColourBeforeTheFirstFrame) {
    // No frame drawn yet: the size handling clears the new window to its
    // context's clear colour and swaps.
    kvn_outputwindow* window = make_window(40, 60, 160, 90);
    const picture shown = read_window(*window);
    ASSERT_EQ(shown.width, 160);
    for (const auto& [x, y] : {std::pair{0, 0}, {80, 45}, {159, 89}}) {
        EXPECT_TRUE(near(shown.at(x, y), rgba{0, 0, 0, 255}))
            << "at " << x << "," << y << ": " << text_of(shown.at(x, y)) << " (tolerance 2)";
    }
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "the main canvas is current again";
}

TEST_F(OutputWindowPicture, DisplayModeLastsExactlyItsFramesThenContentFollows) {
    const kvn_test::scoped_cwd program_folder(KVN_TEST_PROGRAM_FOLDER);  // the UI font lives there
    kvn_make_main_canvas_current();
    auto text = std::make_unique<gltext_renderer>();
    bind_quadrants_as_output();
    kvn_outputwindow* window = make_window(10, 10, 640, 360);
    window->display_mode_frames = 10;
    window->display_mode_color = {0.0f, 0.5f, 1.0f, 1.0f};
    window->display_name = "OUT 1";
    const rgba mode_colour{0, 128, 255, 255};

    for (int frame = 1; frame <= 11; ++frame) {
        window->render_output();
        const picture drawn = read_window(*window);
        const rgba corner = drawn.at(630, 5);  // far from the name
        if (frame <= 10) {
            EXPECT_TRUE(near(corner, mode_colour)) << "frame " << frame << ": " << text_of(corner) << " (tolerance 2)";
            EXPECT_GT(white_pixels(drawn), 500) << "frame " << frame << ": the name is drawn in white";
            EXPECT_EQ(window->display_mode_frames, 10 - frame);
        } else {
            EXPECT_TRUE(near(corner, green)) << "content from frame 11: " << text_of(corner) << " (tolerance 2)";
            EXPECT_EQ(white_pixels(drawn), 0);
        }
    }
    EXPECT_EQ(binds_, std::vector<bool>{false}) << "only the content frame binds the mapped output";
    kvn_make_main_canvas_current();
    text.reset();
}

struct section_case {
    std::array<float, 4> section;
    rgba bottom_left, bottom_right, top_left, top_right;
};

TEST_F(OutputWindowPicture, TheSectionIsStretchedOverTheWholeClientArea) {
    bind_quadrants_as_output();
    const std::vector<section_case> cases = {
        {{0.0f, 0.0f, 1.0f, 1.0f}, red, green, blue, yellow},
        {{0.5f, 0.0f, 1.0f, 1.0f}, green, green, yellow, yellow},
        {{0.0f, 0.5f, 0.5f, 1.0f}, blue, blue, blue, blue},
        {{1.0f, 0.0f, 0.0f, 1.0f}, green, red, yellow, blue},  // mirrored
        {{0.0f, 1.0f, 1.0f, 0.0f}, blue, yellow, red, green},  // upside down
    };
    // A window far wider than the texture's aspect: the whole section still
    // fills it.
    kvn_outputwindow* window = make_window(0, 0, 300, 60);
    for (const section_case& c : cases) {
        window->tex_section = c.section;
        window->render_output();
        const picture drawn = read_window(*window);
        const std::string name = "section (" + std::to_string(c.section[0]) + ", " + std::to_string(c.section[1]) +
                                 ")-(" + std::to_string(c.section[2]) + ", " + std::to_string(c.section[3]) + ")";
        EXPECT_TRUE(near(drawn.at(2, 2), c.bottom_left)) << name << " bottom left " << text_of(drawn.at(2, 2));
        EXPECT_TRUE(near(drawn.at(297, 2), c.bottom_right)) << name << " bottom right " << text_of(drawn.at(297, 2));
        EXPECT_TRUE(near(drawn.at(2, 57), c.top_left)) << name << " top left " << text_of(drawn.at(2, 57));
        EXPECT_TRUE(near(drawn.at(297, 57), c.top_right)) << name << " top right " << text_of(drawn.at(297, 57));
    }
}

// What the display server shows of a window's canvas (y from the top).
rgba screen_pixel(kvn_outputwindow& window, int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    XImage* image = XGetImage(display, window.canvas()->GetXWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
    rgba pixel{};
    if (image) {
        const unsigned long value = XGetPixel(image, 0, 0);
        pixel = {static_cast<unsigned char>((value >> 16) & 0xff), static_cast<unsigned char>((value >> 8) & 0xff),
                 static_cast<unsigned char>(value & 0xff), 255};
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

// Records the frame loop's calls in one shared list.
class recording_window : public kvn_outputwindow {
public:
    recording_window(kvn_output_windows& owner, int number, std::vector<std::string>& calls)
        : kvn_outputwindow(owner, 20 + 60 * number, 20, 50, 40, 0, 0, 1, 1, 0), number_(number), calls_(calls) {}
    void render_output() override {
        calls_.push_back("render " + std::to_string(number_));
        kvn_outputwindow::render_output();
    }
    void swap_output() override {
        calls_.push_back("swap " + std::to_string(number_));
        kvn_outputwindow::swap_output();
    }

private:
    int number_;
    std::vector<std::string>& calls_;
};

TEST_F(OutputWindowPicture, TheFrameLoopRendersEveryWindowBeforeItSwapsAny) {
    std::vector<std::string> calls;
    for (int n = 0; n < 3; ++n) windows_.add(new recording_window(windows_, n, calls));
    pump();
    windows_.render();
    windows_.swap();
    EXPECT_EQ(calls, (std::vector<std::string>{"render 0", "render 1", "render 2", "swap 0", "swap 1", "swap 2"}));
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow());
}

TEST_F(OutputWindowPicture, TheSwapShowsWhatEachWindowRenderedInItsFrontBuffer) {
    // Every window renders, then every window swaps while the main canvas
    // stays current: each front buffer holds that window's own section.
    bind_quadrants_as_output();
    kvn_outputwindow* left = make_window(0, 0, 80, 60);
    kvn_outputwindow* right = make_window(90, 0, 80, 60);
    left->tex_section = {0.0f, 0.0f, 0.5f, 0.5f};   // the red quadrant
    right->tex_section = {0.5f, 0.5f, 1.0f, 1.0f};  // the yellow quadrant
    windows_.render();
    windows_.swap();
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow());
    pump();
    for (const auto& [window, colour] : {std::pair{left, red}, {right, yellow}}) {
        const rgba shown = screen_pixel(*window, 40, 30);
        EXPECT_TRUE(near(shown, colour)) << text_of(shown) << " (tolerance 2)";
    }
}

TEST_F(OutputWindowPicture, EveryOperationLeavesTheMainCanvasCurrentAlsoWhenItFails) {
    kvn_outputwindow* window = make_window(0, 0, 64, 48);
    window->render_output();
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "after render_output";
    window->swap_output();
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "after swap_output";
    window->apply_vsync();
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "after apply_vsync";

    gl_enable(GL_DEPTH_TEST);
    enable_scissor_test();
    const std::size_t modelview_depth = get_matrix_stack(GL_MODELVIEW_MATRIX).size();
    const std::size_t projection_depth = get_matrix_stack(GL_PROJECTION_MATRIX).size();
    services_.output_texture_binder = [](bool) { throw std::runtime_error("no output texture"); };
    EXPECT_THROW(window->render_output(), std::runtime_error) << "the failure reaches the caller";
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "after a failed render_output";
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is on again";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is on again";
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), modelview_depth);
    EXPECT_EQ(get_matrix_stack(GL_PROJECTION_MATRIX).size(), projection_depth);
    disable_scissor_test();
    gl_disable(GL_DEPTH_TEST);
}

TEST_F(OutputWindowPicture, CanvasesAreNotMultisampledOnTheSoftwareRenderer) {
    // Multisampled buffers are lost when the one context moves between
    // drawables under the software renderer.
    kvn_outputwindow* window = make_window(0, 0, 32, 32);
    GLint main_samples = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &main_samples);
    EXPECT_EQ(main_samples, 0);
    const main_canvas_current_scope restore_main;
    window->canvas()->make_current();
    GLint output_samples = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &output_samples);
    EXPECT_EQ(output_samples, 0);
}

}  // namespace
}  // namespace kvn_outwin_test
