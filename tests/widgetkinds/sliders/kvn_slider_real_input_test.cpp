// Sliders in the running program under real input: xdotool moves the
// display's pointer over two sliders drawn on the main canvas, turns the
// wheel over one (0.01 a notch) and drags from one to the other with
// Control held (one route, however the drag went). The pointer moves, so
// CTest runs these alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvn_canvas_stage.h"
#include "app/kvn_running_program.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_fake_route.h"
#include "widgets/kvn_main_layout_host.h"

namespace {

using kvn_test::pump_until;

// A top-layer widget that draws two horizontal sliders every frame at fixed
// places: canvas pixels 100..400 across, 100..130 (upper) and 200..230
// (lower) down from the top.
class slider_stage : public kvn_test::canvas_stage {
public:
    static constexpr float left = 100.0f, width = 300.0f, bar = 30.0f;
    static constexpr float upper_top = 100.0f, lower_top = 200.0f;

    slider_stage() : upper(std::make_unique<kvn_slider>()), lower(std::make_unique<kvn_slider>()) {
        upper->horizontal = true;
        lower->horizontal = true;
    }

    std::unique_ptr<kvn_slider> upper;
    std::unique_ptr<kvn_slider> lower;

protected:
    void draw_stage(float, float canvas_height) override {
        draw_at(*upper, canvas_height - upper_top - bar);
        draw_at(*lower, canvas_height - lower_top - bar);
    }

private:
    static void draw_at(kvn_slider& slider, float bottom) {
        push_matrix();
        translate_matrix(left, bottom, 0.0f);
        scale_matrix(width, bar, 1.0f);
        slider.draw();
        pop_matrix();
    }
};

class SliderRealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.start());
        // The program's own layout host, which the program's application
        // installs with the editor (the harness does not): the slider asks it
        // whether Control is held.
        host_installed_.emplace(layout_host_);
        stage_ = new slider_stage;  // the registry owns it
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(stage_);
        // The first start of a process compiles the GL programs: allow it time.
        ASSERT_TRUE(wait_frames(3, std::chrono::seconds(30))) << "the program draws no frames";
        // Raised and focused, the frame gets the pointer's events.
        program_.focus_frame("kvn slider input test " + std::to_string(::getpid()));
    }
    void TearDown() override {
        xdo("keyup ctrl");
        host_installed_.reset();
        program_.stop();
    }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }

    bool wait_frames(int count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const int until = stage_->frames + count;
        return pump_until([&] { return stage_->frames >= until; }, limit);
    }
    void move_pointer_to_canvas(int x, int y) {
        const wxPoint screen = program_.canvas->ClientToScreen(wxPoint(x, y));
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        wait_frames(2);
    }
    // The canvas reads the pointer once a frame: the move's own event may
    // still see the old position, so the pointer moves by one pixel more
    // once frames have been drawn with it there.
    void move_pointer_and_settle(int x, int y) {
        move_pointer_to_canvas(x, y);
        wait_frames(3);
        move_pointer_to_canvas(x + 1, y);
    }
    static bool holds_the_wheel(kvn_slider& s) { return static_cast<kvn_slider::mouse_receiver&>(s).has_exclusive(); }
    std::string under_pointer(int x, int y) const {
        std::string kinds;
        for (const auto& w : find_topmost_widgets_at(x, kvn_shell::canvas_height() - y))
            kinds += std::to_string(w->get_type_id()) + " ";
        return kinds;
    }

    // Turns the wheel (button 4 up, 5 down) notches times and waits until
    // the slider has moved that far, then a little longer for any extra.
    float turn(kvn_slider& s, int button, int notches) {
        const float before = s.get_value();
        xdo("click --repeat " + std::to_string(notches) + " --delay 40 " + std::to_string(button));
        pump_until([&] { return std::fabs(s.get_value() - before) >= 0.01f * static_cast<float>(notches) - 1e-4f; },
                   std::chrono::seconds(3));
        wait_frames(3);
        return s.get_value() - before;
    }

    // With Control held, presses the upper slider near its left end, drags
    // down in steps to y and releases there.
    void ctrl_drag_down_to(int y) {
        move_pointer_and_settle(130, 115);
        xdo("keydown ctrl");
        xdo("mousedown 1");
        wait_frames(3);
        for (int at = 140; at < y; at += 30) move_pointer_to_canvas(200, at);
        move_pointer_and_settle(200, y);
        wait_frames(3);
        xdo("mouseup 1");
        wait_frames(3);
        xdo("keyup ctrl");
        wait_frames(3);
    }

    kvn_test::running_program program_;
    kvn_shell_layout_host layout_host_;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed_;
    slider_stage* stage_ = nullptr;
};

TEST_F(SliderRealInput, EachWheelNotchOverTheHoveredSliderStepsItByAHundredth) {
    kvn_slider& upper = *stage_->upper;
    kvn_slider& lower = *stage_->lower;
    program_.composition.config().set_bool("/windows/misc/", "reverse_mousewheel", false);
    upper.setValue(0.5f);
    lower.setValue(0.5f);
    move_pointer_and_settle(250, 115);
    ASSERT_TRUE(pump_until([&] { return holds_the_wheel(upper); }, std::chrono::seconds(3)))
        << "the slider did not take the wheel when the pointer came over it; widgets there: "
        << under_pointer(250, 115);
    EXPECT_NEAR(turn(upper, 4, 3), 0.03f, 1e-4);
    EXPECT_NEAR(turn(upper, 5, 1), -0.01f, 1e-4);
    EXPECT_NEAR(upper.get_value(), 0.52f, 1e-4);
    EXPECT_FLOAT_EQ(lower.get_value(), 0.5f) << "the slider not under the pointer stays";

    move_pointer_and_settle(250, 215);
    ASSERT_TRUE(pump_until([&] { return holds_the_wheel(lower) && !holds_the_wheel(upper); }, std::chrono::seconds(3)))
        << "the wheel did not pass to the other slider";
    EXPECT_NEAR(turn(lower, 5, 2), -0.02f, 1e-4);
    EXPECT_NEAR(upper.get_value(), 0.52f, 1e-4);
}

// A click far shorter than one frame (xdotool presses and releases at
// once) still reaches the slider as a press and a release: the release sets
// the value at the pointer.
TEST_F(SliderRealInput, AClickShorterThanOneFrameSetsTheValueAtThePointer) {
    kvn_slider& upper = *stage_->upper;
    upper.setValue(0.9f);
    move_pointer_and_settle(175, 115);
    const float at_pointer = (176.0f - slider_stage::left) / slider_stage::width;
    xdo("click 1");
    EXPECT_TRUE(pump_until([&] { return std::fabs(upper.get_value() - at_pointer) < 0.01f; }, std::chrono::seconds(3)))
        << "value after the short click: " << upper.get_value() << "; widgets there: " << under_pointer(176, 115);
    wait_frames(3);
    EXPECT_NEAR(upper.get_value(), at_pointer, 0.01f);
}

TEST_F(SliderRealInput, ADragReleasedOverAnotherSliderWithCtrlAddsOneRoute) {
    const kvn_test::fake_route_maker routes;  // the program has no routes of its own yet
    kvn_slider& upper = *stage_->upper;
    kvn_slider& lower = *stage_->lower;
    upper.setValue(0.2f);
    lower.setValue(0.7f);

    ctrl_drag_down_to(215);

    EXPECT_EQ(upper.get_outgoing_routes().size(), 1u) << "widgets under the release: " << under_pointer(201, 215);
    EXPECT_TRUE(lower.get_outgoing_routes().empty());
    const float dragged = upper.get_value();
    EXPECT_LT(std::fabs(dragged - 1.0f / 3.0f), 0.02f) << "the drag took the value at the pointer until the release";

    // The same drop again adds no second route.
    ctrl_drag_down_to(215);
    EXPECT_EQ(upper.get_outgoing_routes().size(), 1u);
}

}  // namespace
