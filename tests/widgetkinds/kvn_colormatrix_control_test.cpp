// The colour matrix control: damping steps through curves, rise and fall
// times over engine time; the curve gains computed again after curve
// changes and loads; buffer sizes, the refused grid; the
// "ColorMatrixControl" element written, read back and refused when broken.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "widgetkinds/animation/kvn_splinecontrol_fixture.h"
#include "widgetkinds/kvn_colormatrix_control.h"
#include "widgets/kvn_main_frame_scope.h"

namespace kvn_test {
namespace {

using pixel = std::array<std::uint8_t, 4>;
using values = std::array<double, 4>;

// The control's members lay themselves out in the main frame's units.
class colormatrix_test : public with_main_frame<spline_test> {
protected:
    void SetUp() override {
        with_main_frame<spline_test>::SetUp();
        control = std::make_unique<kvn_colormatrix_control>();
    }
    void TearDown() override {
        control.reset();
        with_main_frame<spline_test>::TearDown();
    }
    // A one-pixel grid made at engine time 0.
    void one_pixel() {
        // The buffer takes its time from the engine clock when it is made. The clock is set to 0
        // first, so that a first step at 100 ms counts as 100 ms elapsed.
        kvn_shell::set_engine_time(0.0);
        ASSERT_TRUE(control->resize_buffer(kvn_colormatrix_control::grid_size(1, 1)));
    }
    // Rise and fall times of 0: each step reaches its target.
    void instant() {
        control->damp_up_control().set_value(0);
        control->damp_down_control().set_value(0);
    }
    // The clock is set before the step because apply_damping reads the elapsed time from it and
    // takes no time argument.
    void step_at(double ms, const pixel& p) {
        kvn_shell::set_engine_time(ms);
        control->apply_damping(p);
    }
    // Copies the four channels of the first pixel, so the buffer must hold at least one; an empty
    // grid must not be asked.
    values damped() const {
        values out{};
        std::copy_n(control->damped_values().begin(), 4, out.begin());
        return out;
    }
    // A level curve makes the gain the same for every input byte. The gain is twice the height:
    // 0.5 is neutral, 1 doubles and 0 switches the channel off. The control is not told of the
    // change, so gains it has already computed stay in use.
    static void flat(kvn_splinecontrol& curve, double y) {
        curve.set_curve({{0.0, y}, {0.5, y}, {0.95, y}}, kvn_splinecontrol::loop_hold, kvn_splinecontrol::catmull);
        curve.rebuild_curve();
    }
    // The colon is part of the search, so that a code does not match a longer one that begins
    // alike. A record counts once, however often it names the code.
    static int count_logged(const log_recorder& log, const std::string& code) {
        int n = 0;
        for (const log_record& record : log.records())
            if (record.text.find(code + ":") != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<kvn_colormatrix_control> control;
};

// ---- damping ------------------------------------------------------------------------

struct damping_case {
    const char* name;
    // Times in milliseconds. A step can move a value by elapsed / (time + 1), so with a time of 0
    // a single millisecond already covers the whole range from 0 to 1.
    int damp_up;
    int damp_down;
    // Height of the level curve; the gain is twice this number.
    double master_y;
    double red_y;
    // Red, green, blue and alpha bytes of the one pixel.
    pixel first;
    double first_ms;
    pixel second;
    double second_ms;
    // The damped values after the second step, on a scale where a byte g stands for g / 256.
    values expected;
};

TEST_F(colormatrix_test, damping_steps_through_curves_and_times) {
    // The movement allowed in 100 ms with a time of 1000, about 0.0999.
    const double up100 = 100.0 / 1001.0;
    // Alpha passes by the curves. In the fall case the colours start from 1, clamped from 2 * 255
    // / 256, while alpha starts from 255 / 256. In the case with a fall of 0 the second pixel's
    // green byte 64 is doubled to 0.5, and the alpha byte 128 is 0.5 without any gain.
    const damping_case cases[] = {
        // Default curves are gain 1: a byte g is the target g / 256.
        {"neutral_reaches_at_once",
         0,
         0,
         0.5,
         0.5,
         {128, 255, 0, 64},
         1,
         {128, 255, 0, 64},
         2,
         {0.5, 255.0 / 256.0, 0.0, 0.25}},
        // Brightness 1 doubles colour channels and clamps at 1; alpha stays.
        {"brightness_doubles_colours_not_alpha",
         0,
         0,
         1.0,
         0.5,
         {200, 64, 0, 200},
         1,
         {200, 64, 0, 200},
         2,
         {1.0, 0.5, 0.0, 200.0 / 256.0}},
        // A red curve at 0 switches red off; green and blue keep theirs.
        {"red_curve_off",
         0,
         0,
         0.5,
         0.0,
         {200, 100, 50, 10},
         1,
         {200, 100, 50, 10},
         2,
         {0.0, 100.0 / 256.0, 50.0 / 256.0, 10.0 / 256.0}},
        // Rise 1000 ms: 100 ms climb 100 / 1001 of the way, twice.
        {"rise_is_limited",
         1000,
         0,
         1.0,
         0.5,
         {255, 255, 255, 255},
         100,
         {255, 255, 255, 255},
         200,
         {2 * up100, 2 * up100, 2 * up100, 2 * up100}},
        // Fall 0: 5 ms after reaching 1 the value is down at its target.
        {"fall_of_zero_is_immediate",
         0,
         0,
         1.0,
         0.5,
         {255, 255, 255, 255},
         1,
         {0, 64, 0, 128},
         6,
         {0.0, 0.5, 0.0, 0.5}},
        // Fall 1000: 100 ms after 1 the value is 1 - 100 / 1001.
        {"fall_is_limited",
         0,
         1000,
         1.0,
         0.5,
         {255, 255, 255, 255},
         1,
         {0, 0, 0, 0},
         101,
         {1 - up100, 1 - up100, 1 - up100, 255.0 / 256.0 - up100}},
        // A step at the same engine time moves nothing.
        {"no_time_no_change", 0, 0, 0.5, 0.5, {128, 128, 128, 128}, 1, {0, 0, 0, 0}, 1, {0.5, 0.5, 0.5, 0.5}},
    };
    for (const damping_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, so that no value, clock or gain is carried over.
        control = std::make_unique<kvn_colormatrix_control>();
        control->damp_up_control().set_value(c.damp_up);
        control->damp_down_control().set_value(c.damp_down);
        flat(control->master_curve(), c.master_y);
        flat(control->red_curve(), c.red_y);
        // Making the grid also puts the clock back to 0, which the previous case left at its last
        // step. Steps before this call would be measured from the wrong start.
        one_pixel();
        step_at(c.first_ms, c.first);
        step_at(c.second_ms, c.second);
        const values got = damped();
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "channel " << i;
    }
}

TEST_F(colormatrix_test, bytes_truncate_and_cap_at_255) {
    instant();
    one_pixel();
    // This comes after the grid is made but before any step. The gains are computed no earlier
    // than the first step, so the change is picked up without a notification.
    flat(control->master_curve(), 1.0);
    step_at(1, {255, 128, 1, 255});  // 1.0, 1.0, 2/256, 255/256
    std::array<std::uint8_t, 4> out{};
    // A value is multiplied by 256 and truncated: 2 / 256 gives 2 and 255 / 256 gives 255. The
    // value 1.0 would give 256, which does not fit a byte, so it is capped at 255.
    control->buffer_to_bytes(out);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{255, 255, 2, 255}));
    // One pixel needs four bytes. A span of three is refused both as output and as input.
    std::array<std::uint8_t, 3> short_out{};
    EXPECT_THROW(control->buffer_to_bytes(short_out), std::invalid_argument);
    EXPECT_THROW(control->apply_damping(std::array<std::uint8_t, 3>{}), std::invalid_argument);
}

// ---- the gains ------------------------------------------------------------------------

TEST_F(colormatrix_test, gains_follow_curve_changes_by_notification) {
    struct notice_case {
        const char* name;
        // Only notifications with index 0 concern the gains.
        float index;
        float kind;
        // Whether the next step uses the changed red curve.
        bool refreshed;
    };
    const notice_case cases[] = {
        {"handle_moving", 0, kvn_splinecontrol::kind_handle_moving, true},
        {"curve_changed", 0, kvn_splinecontrol::kind_changed, true},
        {"curve_type_chosen", 0, kvn_splinecontrol::kind_type_chosen, true},
        {"opengl_pivot_drag", 0, 47, false},
        {"other_index", 1, kvn_splinecontrol::kind_changed, false},
    };
    for (const notice_case& c : cases) {
        SCOPED_TRACE(c.name);
        control = std::make_unique<kvn_colormatrix_control>();
        instant();
        one_pixel();
        // This first step makes the control compute its gains, which is what lets them become
        // outdated below.
        step_at(1, {128, 128, 128, 128});
        // The curve changes without telling the control: the gains stay.
        flat(control->red_curve(), 0.0);
        step_at(2, {128, 128, 128, 128});
        // The byte 128 is 0.5 at the old gain of 1. With the new curve it would be 0.
        EXPECT_DOUBLE_EQ(damped()[0], 0.5);
        // The notification by itself moves no value; its effect shows in the step that follows.
        control->receive_notification(t_widget_notification{c.index, 0.0f, 0.0f, c.kind});
        step_at(3, {128, 128, 128, 128});
        // Exact comparison is possible because 0.5 and 0 are exact in binary and the times of 0
        // let the step reach its target.
        EXPECT_DOUBLE_EQ(damped()[0], c.refreshed ? 0.0 : 0.5);
    }
}

TEST_F(colormatrix_test, a_curve_type_chosen_in_the_popup_changes_the_gains) {
    instant();
    one_pixel();
    kvn_splinecontrol& red = control->red_curve();
    // The inner pivot lies off the diagonal, so that the curve types differ between 0.5 and 1.
    // Linear gives 0.625 halfway between the heights 0.25 and 1.
    red.set_curve({{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, kvn_splinecontrol::loop_hold, kvn_splinecontrol::flat);
    red.rebuild_curve();
    // Byte 192 is 0.75; the linear curve is 0.625 there, its gain 1.25.
    const double linear_red = 0.75 * 2.0 * 0.625;
    step_at(1, {192, 0, 0, 0});
    // Guards the test itself: if both types gave nearly the same value here, the check after the
    // change would prove nothing.
    EXPECT_GT(std::fabs(damped()[0] - linear_red), 0.01);
    // The test sends no notification this time, so the popup entry has to reach the control by its
    // own route.
    red.run_popup_entry(2023, kvn_splinecontrol::linear);
    step_at(2, {192, 0, 0, 0});
    EXPECT_NEAR(damped()[0], linear_red, 1e-6);
}

TEST_F(colormatrix_test, a_load_computes_the_gains_again) {
    instant();
    one_pixel();
    // The gains are computed here for the neutral curves, so the load must replace gains already
    // in use.
    step_at(1, {128, 128, 128, 128});
    kvn_colormatrix_control source;
    // The load brings the source's times along. With the default of 1000 the red value could fall
    // only 1 / 1001 in the millisecond before the next step and would not reach 0.
    source.damp_up_control().set_value(0);
    source.damp_down_control().set_value(0);
    flat(source.red_curve(), 0.0);
    TiXmlElement parent("Grabber");
    source.store_xml(&parent);
    // The control's load_xml takes its own element, whereas a curve's takes the parent.
    control->load_xml(parent.FirstChildElement("ColorMatrixControl"), 0);
    step_at(2, {128, 128, 128, 128});
    EXPECT_DOUBLE_EQ(damped()[0], 0.0);
    // Green was stored neutral, so it stays at 128 / 256.
    EXPECT_DOUBLE_EQ(damped()[1], 0.5);
}

// ---- the buffer -------------------------------------------------------------------------

TEST_F(colormatrix_test, resizing_makes_a_fresh_buffer_or_refuses) {
    struct resize_case {
        std::uint32_t width;
        std::uint32_t height;
        bool accepted;
        // Four values for each pixel, so 2 x 3 gives 24. A refused size leaves the 4 of the old
        // single pixel.
        std::size_t count;
    };
    const resize_case cases[] = {
        {2, 3, true, 24},
        {0, 5, true, 0},
        {5, 0, true, 0},
        {65536, 8192, false, 4},               // 2^31 values: one too many
        {0xFFFFFFFFU, 0xFFFFFFFFU, false, 4},  // the product overflows 64 bits
    };
    for (const resize_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        control = std::make_unique<kvn_colormatrix_control>();
        // Only the rise is set to 0, so that one millisecond is enough to fill the pixel. The fall
        // time matters later, for the refused sizes alone.
        control->damp_up_control().set_value(0);
        one_pixel();
        step_at(1, {255, 255, 255, 255});
        log_recorder log;
        // The clock moves on before the resize, so that a refused resize which still restarted the
        // buffer's time would be noticed below.
        kvn_shell::set_engine_time(50.0);
        EXPECT_EQ(control->resize_buffer(kvn_colormatrix_control::grid_size(c.width, c.height)), c.accepted);
        EXPECT_EQ(control->value_count(), c.count);
        EXPECT_EQ(count_logged(log, "V026"), c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(control->buffer_width(), c.width);
            EXPECT_EQ(control->buffer_height(), c.height);
            // The old pixel held 255 / 256, so zeros show that nothing was copied over. For an
            // empty grid the check holds trivially and the count above does the work.
            EXPECT_TRUE(std::all_of(control->damped_values().begin(), control->damped_values().end(),
                                    [](double v) { return v == 0.0; }));
            continue;
        }
        // The old grid, its values and its time stay.
        EXPECT_EQ(control->buffer_width(), 1u);
        EXPECT_EQ(control->buffer_height(), 1u);
        EXPECT_DOUBLE_EQ(damped()[0], 255.0 / 256.0);
        // With 99 the divisor is 100, so 50 ms allow a fall of 0.5. A clock restarted at 50 would
        // leave 1 ms and a fall of only 0.01.
        control->damp_down_control().set_value(99);
        step_at(51, {0, 0, 0, 0});  // 50 ms since the last step, not 1 since a resize
        EXPECT_NEAR(damped()[0], 255.0 / 256.0 - 0.5, 1e-9);
    }
}

// ---- XML ----------------------------------------------------------------------------------

TEST_F(colormatrix_test, the_element_round_trips) {
    // The two times differ from each other and from the default of 1000, so swapped or skipped
    // attributes cannot go unnoticed.
    control->damp_up_control().set_value(250);
    control->damp_down_control().set_value(4000);
    control->red_curve().set_curve({{0.0, 0.1}, {0.3, 0.9}, {1.0, 0.4}}, kvn_splinecontrol::loop_hold,
                                   kvn_splinecontrol::linear);
    control->blue_curve().set_curve({{0.0, 0.0}, {1.0, 1.0}}, kvn_splinecontrol::loop_hold, kvn_splinecontrol::akima);
    TiXmlElement parent("Grabber");
    control->store_xml(&parent);

    const TiXmlElement* stored = parent.FirstChildElement();
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Value(), "ColorMatrixControl");
    EXPECT_EQ(stored->NextSiblingElement(), nullptr);
    EXPECT_STREQ(stored->Attribute("damp_up"), "250");
    EXPECT_STREQ(stored->Attribute("damp_down"), "4000");
    std::vector<std::string> children;
    for (const TiXmlElement* child = stored->FirstChildElement(); child; child = child->NextSiblingElement()) {
        children.emplace_back(child->Value());
        // A curve writes a "SplineCurve" child into whatever parent it is given, so each colour
        // needs an element of its own around it to be told apart.
        EXPECT_NE(child->FirstChildElement("SplineCurve"), nullptr) << child->Value();
    }
    // Comparing the whole list fixes the order and rules out extra children.
    EXPECT_EQ(children, (std::vector<std::string>{"rgb_spline", "r_spline", "g_spline", "b_spline"}));

    kvn_colormatrix_control copy;
    copy.load_xml(stored, 0);
    EXPECT_EQ(copy.damp_up_control().get_int_value(), 250);
    EXPECT_EQ(copy.damp_down_control().get_int_value(), 4000);
    const std::array<std::pair<kvn_splinecontrol*, kvn_splinecontrol*>, 4> pairs{
        {{&control->master_curve(), &copy.master_curve()},
         {&control->red_curve(), &copy.red_curve()},
         {&control->green_curve(), &copy.green_curve()},
         {&control->blue_curve(), &copy.blue_curve()}}};
    // The master and green curves were left at their defaults and are compared as well, so a curve
    // loaded into the wrong place shows up.
    for (const auto& [original, loaded] : pairs) {
        EXPECT_EQ(loaded->get_curve_type(), original->get_curve_type());
        const auto want = original->pivot_points();
        const auto got = loaded->pivot_points();
        // The sizes must agree before the loop, which indexes both lists by the length of the
        // first.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-5);
            EXPECT_NEAR(got[i].second, want[i].second, 1e-5);
        }
    }
}

TEST_F(colormatrix_test, damp_times_read_as_whole_numbers_or_refuse_the_element) {
    struct xml_case {
        const char* xml;
        // One bad time refuses the whole element, curves included.
        bool refused;
        // The times expected after an accepted load; the refused cases do not use them.
        int damp_up;
        int damp_down;
    };
    // Whole numbers outside the range are moved to its nearest end: -5 becomes 0, and the twenty
    // nines, too large even for 64 bits, become 50000. Anything else in the text refuses the
    // element, be it a fraction, an exponent, a trailing blank or no characters at all. An
    // attribute that is empty is thus treated differently from one that is missing.
    const xml_case cases[] = {
        {R"(<ColorMatrixControl damp_up="300" damp_down="20"/>)", false, 300, 20},
        {R"(<ColorMatrixControl damp_down="20"/>)", false, 0, 20},  // missing reads as 0
        {R"(<ColorMatrixControl damp_up="-5" damp_down="99999999999999999999"/>)", false, 0, 50000},
        {R"(<ColorMatrixControl damp_up="12.5" damp_down="20"/>)", true, 0, 0},
        {R"(<ColorMatrixControl damp_up="300" damp_down="abc"/>)", true, 0, 0},
        {R"(<ColorMatrixControl damp_up="" damp_down="20"/>)", true, 0, 0},
        {R"(<ColorMatrixControl damp_up="1e3" damp_down="20"/>)", true, 0, 0},
        {R"(<ColorMatrixControl damp_up="300 " damp_down="20"/>)", true, 0, 0},
    };
    for (const xml_case& c : cases) {
        SCOPED_TRACE(c.xml);
        control = std::make_unique<kvn_colormatrix_control>();
        // Neither number occurs in the table, so a kept time cannot be confused with a loaded one.
        control->damp_up_control().set_value(700);
        control->damp_down_control().set_value(800);
        TiXmlDocument document;
        document.Parse(c.xml);
        ASSERT_FALSE(document.Error());
        // A red curve that the refused element must not load.
        TiXmlElement holder("r_spline");
        kvn_colormatrix_control other;
        flat(other.red_curve(), 0.0);
        other.red_curve().store_xml(&holder);
        // TinyXML inserts a copy of the holder, so the document does not depend on the local
        // element.
        document.RootElement()->InsertEndChild(holder);
        const auto red_before = control->red_curve().pivot_points();
        // Recording starts just before the load, so that messages from the setup are not counted.
        log_recorder log;
        control->load_xml(document.RootElement(), 0);
        EXPECT_EQ(count_logged(log, "V025"), c.refused ? 1 : 0);
        if (c.refused) {
            // In the case of 300 and "abc" the first time is good and still must not be taken, so
            // both are checked before either is stored.
            EXPECT_EQ(control->damp_up_control().get_int_value(), 700);
            EXPECT_EQ(control->damp_down_control().get_int_value(), 800);
            EXPECT_EQ(control->red_curve().pivot_points(), red_before);
        } else {
            EXPECT_EQ(control->damp_up_control().get_int_value(), c.damp_up);
            EXPECT_EQ(control->damp_down_control().get_int_value(), c.damp_down);
            EXPECT_EQ(control->red_curve().pivot_points(), other.red_curve().pivot_points());
            // A missing curve element leaves its curve as it was.
            EXPECT_EQ(control->green_curve().pivot_points(), control->master_curve().pivot_points());
        }
    }
}

}  // namespace
}  // namespace kvn_test
