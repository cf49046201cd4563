// The integer control in the running program under real input: xdotool
// moves the display's pointer over a control drawn on the main canvas and
// turns the wheel; each notch steps the control once, the other way with
// reverse_mousewheel on, and nothing once the pointer has left. The
// pointer moves, so CTest runs these alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/kvn_canvas_stage.h"
#include "app/kvn_running_program.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"

namespace {

using kvn_test::pump_until;

// A top-layer widget that draws its integer control every frame at a fixed
// place: canvas pixels 100..340 across and 100..140 down from the top.
class intcontrol_stage : public kvn_test::canvas_stage {
public:
    static constexpr float left = 100.0f, top = 100.0f, unit = 40.0f;

    intcontrol_stage() : control(std::make_unique<kvn_intcontrol>()) {}

    std::unique_ptr<kvn_intcontrol> control;

protected:
    void draw_stage(float, float canvas_height) override {
        translate_matrix(left, canvas_height - top - unit, 0.0f);
        scale_matrix(unit, unit, 1.0f);
        control->draw();
    }
};

class IntControlRealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.start());
        stage_ = new intcontrol_stage;  // the registry owns it
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(stage_);
        control_ = stage_->control.get();
        control_->set_range(0, 100, 1);
        ASSERT_TRUE(wait_frames(3)) << "the program draws no frames";
        // Raised and focused, the frame gets the pointer's events.
        program_.focus_frame("kvn integer control test " + std::to_string(::getpid()));
    }
    void TearDown() override { program_.stop(); }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }

    bool wait_frames(int count) {
        const int until = stage_->frames + count;
        return pump_until([&] { return stage_->frames >= until; }, std::chrono::seconds(5));
    }
    void move_pointer_to_canvas(int x, int y) {
        const wxPoint screen = program_.canvas->ClientToScreen(wxPoint(x, y));
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
    }
    // The canvas reads the pointer once a frame: the move's own event may
    // still see the old position, so the pointer moves by one pixel more
    // once frames have been drawn with it there.
    void move_pointer_and_settle(int x, int y) {
        move_pointer_to_canvas(x, y);
        wait_frames(3);
        move_pointer_to_canvas(x + 1, y);
    }
    // The kinds of the widgets under the test's pointer position.
    std::string under_pointer() const {
        std::string kinds;
        for (const auto& w : find_topmost_widgets_at(200, kvn_shell::canvas_height() - 120))
            kinds += std::to_string(w->get_type_id()) + (w.target() == control_ ? "(control) " : " ");
        return kinds;
    }
    bool holds_the_wheel() const { return control_->kvn_intcontrol::mouse_receiver::has_exclusive(); }

    // Turns the wheel (button 4 up, 5 down) notches times and waits until
    // the control has moved that far, then a little longer for any extra.
    int turn(int button, int notches, int expected_moves) {
        const int before = control_->get_int_value();
        xdo("click --repeat " + std::to_string(notches) + " --delay 40 " + std::to_string(button));
        pump_until([&] { return std::abs(control_->get_int_value() - before) >= expected_moves; },
                   std::chrono::seconds(3));
        wait_frames(3);
        return control_->get_int_value() - before;
    }

    kvn_test::running_program program_;
    intcontrol_stage* stage_ = nullptr;
    kvn_intcontrol* control_ = nullptr;
};

TEST_F(IntControlRealInput, EachWheelNotchOverTheHoveredControlStepsIt) {
    move_pointer_and_settle(200, 120);
    ASSERT_TRUE(pump_until([this] { return holds_the_wheel(); }, std::chrono::seconds(3)))
        << "the control did not take the wheel when the pointer came over it; widgets there: " << under_pointer();
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as turned");
        program_.composition.config().set_bool("/windows/misc/", "reverse_mousewheel", reversed);
        control_->set_value(50);
        EXPECT_EQ(turn(4, 3, 3), reversed ? -3 : 3);
        EXPECT_EQ(turn(5, 1, 1), reversed ? 1 : -1);
    }

    move_pointer_and_settle(500, 120);
    ASSERT_TRUE(pump_until([this] { return !holds_the_wheel(); }, std::chrono::seconds(3)))
        << "the control kept the wheel after the pointer left";
    EXPECT_EQ(turn(4, 2, 1), 0);
}

}  // namespace
