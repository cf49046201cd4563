// The beat circle: waveforms and speeds from the phase input, a long run
// that keeps its resolution, and drops onto sliders with and without Shift.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/animation/kvn_beatcircle.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/kvn_fake_route.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {
namespace {

// Feeds phase inputs from 0 to 1 to a beat circle and compares the value it gives after each one.
// The circle remembers the phase it has run through, so the inputs form a sequence, and a test
// that needs a clean start makes a new circle. Dropping the circle on other widgets is checked
// with a fake Shift key and a fake route maker.
class beatcircle_test : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        circle = std::make_unique<kvn_beatcircle>();
    }
    void TearDown() override {
        circle.reset();
        registry_test::TearDown();
    }
    std::vector<float> feed(std::initializer_list<float> inputs) {
        std::vector<float> out;
        for (float x : inputs) {
            circle->setValue(x);
            out.push_back(circle->get_value());
        }
        return out;
    }
    static void expect_near_all(const std::vector<float>& got, const std::vector<float>& wanted) {
        // Leaves the helper when the sizes differ, so the loop cannot read past the end of wanted.
        ASSERT_EQ(got.size(), wanted.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], wanted[k], 1e-5f) << k;
    }

    std::unique_ptr<kvn_beatcircle> circle;
};

TEST_F(beatcircle_test, waveforms_and_speeds) {
    EXPECT_EQ(circle->get_beat_type(), kvn_beatcircle::bounce);
    EXPECT_EQ(circle->get_speed(), kvn_beatcircle::normal_speed);
    // The step from 0.9 to 0.1 begins the next beat, in which bounce runs backwards: 1 - 0.1 gives
    // 0.9.
    expect_near_all(feed({0.2f, 0.9f, 0.1f}), {0.2f, 0.9f, 0.9f});

    circle = std::make_unique<kvn_beatcircle>();
    circle->set_beat_type(kvn_beatcircle::slope);
    // Slope climbs in each beat and starts again at the wrap, so the last input gives 0.1.
    expect_near_all(feed({0.2f, 0.5f, 0.9f, 0.1f}), {0.2f, 0.5f, 0.9f, 0.1f});

    circle = std::make_unique<kvn_beatcircle>();
    circle->set_beat_type(kvn_beatcircle::slope);
    circle->set_speed(kvn_beatcircle::half_speed);
    // A repeated input counts as one whole beat: at half speed 0.5 gives 0.25, and the full beat
    // adds another 0.5.
    expect_near_all(feed({0.5f, 0.5f}), {0.25f, 0.75f});

    // Stop keeps the value while the phase goes on.
    circle = std::make_unique<kvn_beatcircle>();
    circle->set_beat_type(kvn_beatcircle::slope);
    feed({0.2f});
    circle->set_beat_type(kvn_beatcircle::stop);
    expect_near_all(feed({0.4f, 0.6f}), {0.2f, 0.2f});
    circle->set_beat_type(kvn_beatcircle::slope);
    // Gives 0.7 at once, because the phase was followed during the stop.
    expect_near_all(feed({0.7f}), {0.7f});
}

// At double speed the loop runs through about 266,667 beats. A float total of that size has steps
// of 0.03125 and would lose the 0.002 checked at the end.
TEST_F(beatcircle_test, a_long_run_keeps_its_resolution) {
    circle->set_beat_type(kvn_beatcircle::slope);
    circle->set_speed(kvn_beatcircle::double_speed);
    // 18 hours at 60 frames a second and 2 beats a second, in big steps:
    // the total stays one beat at most.
    for (int k = 0; k < 4000000; ++k) circle->setValue(static_cast<float>((k % 30) / 30.0));
    EXPECT_GE(circle->get_phase_total(), 0.0);
    EXPECT_LT(circle->get_phase_total(), 1.0);
    // Begins a new beat, so the small step after it is measured from the beat's start.
    circle->setValue(0.0f);
    const float before = circle->get_value();
    circle->setValue(0.001f);
    EXPECT_NEAR(circle->get_value() - before, 0.002f, 1e-5f);
}

TEST_F(beatcircle_test, drops_route_to_sliders_only_with_shift) {
    kvn_fake_shift_key shift;
    // Declared after the fake key and therefore destroyed before it, so the installed reader does
    // not outlive its object.
    kvn_scoped_install<kvn_shift_key_reader> installed{shift};
    const fake_route_maker routes;
    auto slider = std::make_unique<kvn_slider>();
    EXPECT_FALSE(circle->dropped_on(kvn_wptr<kvn_widget>(), 0));
    EXPECT_FALSE(circle->dropped_on(circle->self(), 0));
    // The slider accepts the drop even without Shift, but no route is made; the return value alone
    // does not tell the two cases apart.
    EXPECT_TRUE(circle->dropped_on(slider->self(), 0));
    EXPECT_TRUE(circle->get_outgoing_routes().empty());
    shift.down = true;
    EXPECT_TRUE(circle->dropped_on(slider->self(), 0));
    EXPECT_EQ(routes.made, 1);
    slider.reset();
}

}  // namespace
}  // namespace kvn_test
