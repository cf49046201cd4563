// Widget values, ranges, value fades against the engine time, and the
// listeners that follow setValue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/log.h>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/events/kvn_eventlistener.h"
#include "widgets/kvn_random15.h"
#include "widgets/kvn_value_fade.h"

using kvn_test::probe_widget;

namespace {

// Moves the process-wide engine clock. kvn_value_fade::current() takes no time, so a test sets the
// moment here before it asks for a value. registry_test::SetUp puts the clock back to 0, but the
// plain TEST cases have no such reset and must set it themselves before their first read.
void at(double engine_ms) { kvn_shell::set_engine_time(engine_ms); }

class WidgetValues : public kvn_test::registry_test {};

TEST_F(WidgetValues, SetValueClampsAndTurnsNanIntoZero) {
    kvn_test::log_recorder log;
    // The NaN message is looked up among the wxLOG_Debug texts, so the level has to let debug
    // messages through.
    wxLog::SetLogLevel(wxLOG_Debug);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float given, stored;
        int nan_lines;
    } rows[] = {{1.5f, 1.0f, 0}, {-0.2f, 0.0f, 0}, {0.25f, 0.25f, 0}, {nan, 0.0f, 1}, {inf, 1.0f, 0}, {-inf, 0.0f, 0}};
    for (const auto& r : rows) {
        probe_widget w;
        // No row expects 0.5, so a setter that ignored its input would fail in each row. The log
        // is cleared after this call, which leaves only lines caused by the value under test.
        w.setValue(0.5f);
        log.clear();
        w.setValue(r.given);
        EXPECT_EQ(w.get_value(), r.stored) << r.given;
        const auto lines = log.texts(wxLOG_Debug);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "NaN in kvn_widget::setValue"), r.nan_lines) << r.given;
    }
}

TEST_F(WidgetValues, DefaultValueAndIoEvents) {
    probe_widget w;
    w.set_default_value(0.3f);
    w.setValue(0.9f);
    w.reset_value();
    EXPECT_FLOAT_EQ(w.get_value(), 0.3f);
    // The widget takes the first field, 0.6, as its value; the 77 beside it has no effect on the
    // result.
    w.set_value_from(kvn_io_event{0.6f, 77.0f, kvn_io_event::mode_fix, kvn_io_event::source_midi});
    EXPECT_FLOAT_EQ(w.get_value(), 0.6f);
}

TEST_F(WidgetValues, RangesScaleTheNormalisedValue) {
    // The stored value is (given - min) / (max - min), clamped to 0..1, and the scaled one is
    // mapped back through the range. For -20 in -10..10 that is -10 / 20 = -0.5, stored as 0 and
    // read back as -10.
    const struct {
        double min, max, given;
        float value, scaled;
    } rows[] = {
        {0, 100, 150, 1.0f, 100.0f},                               // clamped into the range
        {0, 100, 25, 0.25f, 25.0f},   {100, 0, 25, 0.25f, 25.0f},  // the range is swapped into order
        {-10, 10, -20, 0.0f, -10.0f}, {5, 5, 5, 0.0f, 5.0f},       // empty range: 0 / 0, stored as 0
    };
    for (const auto& r : rows) {
        probe_widget w;
        w.set_range(r.min, r.max);
        EXPECT_LE(w.get_range().first, w.get_range().second);
        w.set_scaled_value(r.given, true);
        EXPECT_FLOAT_EQ(w.get_value(), r.value) << r.min << ".." << r.max << " <- " << r.given;
        EXPECT_FLOAT_EQ(w.get_scaled_value(), r.scaled) << r.min << ".." << r.max << " <- " << r.given;
    }
}

TEST_F(WidgetValues, ScaledValueGoesThroughTheVirtualSetterOnlyWhenAsked) {
    probe_widget w;
    w.set_range(0, 10);
    // With false the value still changes to 5 / 10 = 0.5, but the probe's setValue override is
    // bypassed, so its list stays empty. Code that relies on an overridden setter has to pass
    // true.
    w.set_scaled_value(5, false);
    EXPECT_TRUE(w.set_values.empty());
    EXPECT_FLOAT_EQ(w.get_value(), 0.5f);
    w.set_scaled_value(2, true);
    // Vector equality is exact, so 2 in 0..10 has to arrive as precisely 0.2f, once.
    EXPECT_EQ(w.set_values, std::vector<float>{0.2f});
}

TEST(PingPong, RunsUpThenDown) {
    // The fraction repeats with period 2, rising over the first half and falling over the second:
    // 1.25 gives 2 - 1.25 = 0.75, and 3.5 leaves 1.5, which gives 0.5.
    const struct {
        double x, expected;
    } rows[] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}, {1.25, 0.75}, {2.25, 0.25}, {3.5, 0.5}, {3.9, 0.1}};
    for (const auto& r : rows) EXPECT_NEAR(pingpong_fraction(r.x), r.expected, 1e-12) << r.x;
}

// One start at 1000 ms of engine time, value 0.2, target 0.7, 100 ms, rate
// given per row; evaluated a quarter of the way and at the end.
TEST(ValueFade, KindsWhileRunningAndAtTheEnd) {
    // The most that linear_with_noise may add while it runs: its row accepts 0.275 to 0.375 at the
    // quarter. The end value carries no noise and is exactly the rate.
    const double noise = 0.1;
    const auto unknown_kind = static_cast<kvn_fade_kind>(14);
    // With kind none, start() reports the start value 0.2, yet current() gives 0 until the
    // duration is over and 0.2 from then on.
    const struct {
        kvn_fade_kind kind;
        // Its meaning depends on the kind. For linear_to_rate it is the end value, so the quarter
        // is 0.2 + 0.25 * (0.5 - 0.2) = 0.275. For the ramps and pingpong it is the amount added
        // over the whole duration, so the quarter is 0.2 + 0.25 * 0.5 = 0.325.
        double rate;
        double quarter_low, quarter_high;  // the running value lies in between
        // Both what start() returns and what current() gives from the end time on. A ramp from 0.2
        // with rate 0.9 reaches 1.1, which is clamped to 1.0 or wrapped to 0.1; with -0.4 it
        // reaches -0.2, wrapped to 0.8. hold_then_inverse_target ends on 1 - 0.7 = 0.3.
        double result;
    } rows[] = {
        {kvn_fade_kind::none, 0.5, 0.0, 0.0, 0.2},
        {kvn_fade_kind::hold_then_target, 0.5, 0.2, 0.2, 0.7},
        {kvn_fade_kind::hold_then_inverse_target, 0.5, 0.2, 0.2, 0.3},
        {kvn_fade_kind::linear_to_rate, 0.5, 0.275, 0.275, 0.5},
        {kvn_fade_kind::zero_then_rate_4, 0.5, 0.0, 0.0, 0.5},
        {kvn_fade_kind::zero_then_rate_5, 0.5, 0.0, 0.0, 0.5},
        {kvn_fade_kind::ramp_clamped, 0.5, 0.325, 0.325, 0.7},
        {kvn_fade_kind::ramp_clamped, 0.9, 0.425, 0.425, 1.0},
        {kvn_fade_kind::ramp_clamped, -0.9, 0.0, 0.0, 0.0},
        {kvn_fade_kind::ramp_wrapped, 0.9, 0.425, 0.425, 0.1},
        {kvn_fade_kind::ramp_wrapped, -0.4, 0.1, 0.1, 0.8},
        {kvn_fade_kind::pingpong, 0.5, 0.325, 0.325, 0.7},
        {kvn_fade_kind::pingpong, 1.3, 0.525, 0.525, 0.5},
        {kvn_fade_kind::linear_with_noise, 0.5, 0.275, 0.275 + noise, 0.5},
        {kvn_fade_kind::random_then_target, 0.5, 0.0, 1.0, 0.7},
        {kvn_fade_kind::zero_then_target, 0.5, 0.0, 0.0, 0.7},
        {kvn_fade_kind::zero_then_rate_12, 0.5, 0.0, 0.0, 0.5},
        {kvn_fade_kind::zero_then_rate_13, 0.5, 0.0, 0.0, 0.5},
        {unknown_kind, 0.5, 0.0, 0.0, 0.0},  // unknown kind keeps the old result
    };
    for (const auto& r : rows) {
        const int number = static_cast<int>(r.kind);
        // A new fade for each row matters for the unknown kind: the old result it keeps is then
        // the initial 0, not the result of the row before.
        kvn_value_fade fade;
        // The arguments are start time, start value, target, duration, rate and kind. The final
        // value is worked out here, before any time has passed.
        const double final_value = fade.start(1000, 0.2, 0.7, 100, r.rate, r.kind);
        EXPECT_NEAR(final_value, r.result, 1e-9) << "kind " << number;
        at(1025.0);
        const double quarter = fade.current();
        // Where the low and high bounds are equal, this pair of checks amounts to a comparison
        // within 1e-9; only the noisy and random rows leave real room.
        EXPECT_GE(quarter, r.quarter_low - 1e-9) << "kind " << number << " rate " << r.rate;
        EXPECT_LE(quarter, r.quarter_high + 1e-9) << "kind " << number << " rate " << r.rate;
        EXPECT_EQ(fade.kind(), r.kind);
        at(1100.0);
        EXPECT_NEAR(fade.current(), r.result, 1e-9) << "kind " << number;
        // Checked after current() has been read at the end time. The kind falls back to none while
        // the result stays, which the read at 1200 ms confirms.
        EXPECT_EQ(fade.kind(), kvn_fade_kind::none) << "ended";
        at(1200.0);
        EXPECT_NEAR(fade.current(), r.result, 1e-9) << "kind " << number;
    }
}

TEST(ValueFade, LinearFadeAndItsEnd) {
    kvn_value_fade fade;
    fade.start(0, 0, 0, 100, 1, kvn_fade_kind::linear_to_rate);
    // The fade goes from 0 to 1 in 100 ms, so the value is time / 100. The end belongs to the
    // finished state: at 99.5 the fade still runs, at exactly 100 it has its result and is over.
    const struct {
        double time, value;
        bool running;
    } rows[] = {{0, 0.0, true}, {25, 0.25, true}, {99.5, 0.995, true}, {100, 1.0, false}, {150, 1.0, false}};
    for (const auto& r : rows) {
        at(r.time);
        EXPECT_NEAR(fade.current(), r.value, 1e-9) << r.time;
        EXPECT_EQ(fade.is_running(), r.running) << r.time;
    }
}

TEST(ValueFade, EngineTimesBeyondThirtyTwoBits) {
    const double thirty_days = 30.0 * 24 * 3600 * 1000;  // past 2^31 ms
    kvn_value_fade fade;
    // 2,592,000,000 ms overflows a signed 32-bit integer, and a float of that size moves in steps
    // of 256. Start time, clock and their difference therefore need a wider type, or the midpoint
    // at 500 ms would be off.
    fade.start(thirty_days, 0.0, 0.0, 1000, 1.0, kvn_fade_kind::linear_to_rate);
    at(thirty_days + 500);
    EXPECT_NEAR(fade.current(), 0.5, 1e-9);
    at(thirty_days + 1000);
    EXPECT_NEAR(fade.current(), 1.0, 1e-9);
    EXPECT_FALSE(fade.is_running());
}

TEST(ValueFade, PingPongStartsContinueTheirSeries) {
    kvn_value_fade fade;
    // The target, 0 here, plays no part in this kind: the result is 0.1 + 0.25 = 0.35.
    fade.start(0, 0.1, 0, 100, 0.25, kvn_fade_kind::pingpong);
    EXPECT_NEAR(fade.result(), pingpong_fraction(0.1 + 0.25), 1e-12);
    at(100);
    const double first_end = fade.current();

    // Same duration and rate: the series goes on from its first start value.
    fade.start(100, first_end, 0, 100, 0.25, kvn_fade_kind::pingpong);
    // The count is the number of steps in the series, and the result is phase_base + step_count *
    // rate, folded by pingpong_fraction: 0.1 + 2 * 0.25 = 0.6.
    EXPECT_EQ(fade.step_count(), 2);
    EXPECT_NEAR(fade.phase_base(), 0.1, 1e-12);
    EXPECT_NEAR(fade.result(), pingpong_fraction(0.1 + 0.5), 1e-12);
    at(150);
    // Halfway through the second step, one full step and half of another have been added: 0.475.
    EXPECT_NEAR(fade.current(), pingpong_fraction(0.1 + 0.25 + 0.125), 1e-12);

    // Past the turning point the value comes back down.
    for (int step = 3; step <= 5; ++step) fade.start(100.0 * step, 0, 0, 100, 0.25, kvn_fade_kind::pingpong);
    // After step five the sum is 0.1 + 5 * 0.25 = 1.35, which folds to 2 - 1.35 = 0.65. The start
    // values of 0 passed in the loop are ignored because the series continues, and it does so
    // although the clock still stands at 150 ms.
    EXPECT_NEAR(fade.result(), pingpong_fraction(0.1 + 1.25), 1e-12);
    EXPECT_NEAR(fade.result(), 0.65, 1e-12);

    // Another rate begins a new series at its own start value.
    fade.start(600, 0.4, 0, 100, 0.5, kvn_fade_kind::pingpong);
    // The changed rate alone is enough to restart the count and replace the base, since the
    // duration is still 100.
    EXPECT_EQ(fade.step_count(), 1);
    EXPECT_NEAR(fade.phase_base(), 0.4, 1e-12);
    EXPECT_NEAR(fade.result(), pingpong_fraction(0.9), 1e-12);
}

TEST(ValueFade, StopAtCurrentHoldsTheValueReachedNow) {
    kvn_value_fade fade;
    fade.start(0, 0, 0, 100, 1, kvn_fade_kind::linear_to_rate);
    at(40);
    // Replaces the result fixed by start(), which was 1, with the value at 40 ms. Later reads then
    // no longer depend on the clock.
    fade.stop_at_current();
    EXPECT_NEAR(fade.result(), 0.4, 1e-9);
    EXPECT_NEAR(fade.current(), 0.4, 1e-9);
    EXPECT_FALSE(fade.is_running());
    at(90);
    EXPECT_NEAR(fade.current(), 0.4, 1e-9);
}

TEST(ValueFade, ZeroDurationEndsAtOnce) {
    kvn_value_fade fade;
    // Clock and start time are equal, so elapsed time and duration are both 0. The fade has to
    // count as ended instead of computing a progress of 0 / 0, and it gives the end value 0.1, not
    // the start value 0.9.
    at(500);
    fade.start(500, 0.9, 0, 0, 0.1, kvn_fade_kind::linear_to_rate);
    EXPECT_NEAR(fade.current(), 0.1, 1e-12);
    EXPECT_FALSE(fade.is_running());
}

TEST(Random15, FifteenBitsAndRepeatableSeeds) {
    kvn_random15 a(42), b(42), c(7);
    // Equal seeds must give equal sequences at every step; the third generator only has to differ
    // from them somewhere.
    std::set<int> seen;
    bool differs = false;
    int high = 0;
    for (int i = 0; i < 20000; ++i) {
        const int x = a.next();
        // ASSERT ends the test at the first number out of range, where EXPECT could report up to
        // 20000 failures.
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 32767);
        EXPECT_EQ(x, b.next());
        // The short circuit stops drawing from c once a difference has been found.
        differs = differs || x != c.next();
        high = std::max(high, x);
        seen.insert(x);
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(high, 32000) << "the whole range is reached";
    // 20000 uniform draws from 32768 numbers give about 15000 distinct ones, so this bound leaves
    // room for chance but catches a short cycle.
    EXPECT_GT(seen.size(), 10000u);
}

TEST_F(WidgetValues, UpdateAppliesTheFadeAndEndsOnItsResult) {
    probe_widget w;
    EXPECT_FALSE(registry->is_updating_widget(w.self()));
    // Asking for the fade is what puts the widget on the registry's update list; the checks before
    // and after show the change. Without that, frame_update() would not drive the fade.
    kvn_value_fade& fade = w.get_value_fade();
    EXPECT_EQ(&fade, &w.get_value_fade()) << "made once";
    EXPECT_TRUE(registry->is_updating_widget(w.self()));

    at(1000);
    w.setValue(0.2f);
    // Drops the entry recorded by the setValue just above, so the list holds only what the fade
    // applies.
    w.set_values.clear();
    fade.start(static_cast<double>(kvn_shell::engine_time_ms()), w.get_value(), 0, 90, 0.8,
               kvn_fade_kind::linear_to_rate);
    // The frames fall 0, 30, 60, 90 and 120 ms into a 90 ms fade from 0.2 to 0.8, which gives 0.2,
    // 0.4, 0.6 and 0.8. The fifth comes after the end and sets nothing.
    for (double t : {1000.0, 1030.0, 1060.0, 1090.0, 1120.0}) {
        at(t);
        registry->frame_update();
    }
    // Applied on every frame up to and including the one that ends it.
    ASSERT_EQ(w.set_values.size(), 4u);
    EXPECT_NEAR(w.set_values[0], 0.2f, 1e-6);
    EXPECT_NEAR(w.set_values[1], 0.4f, 1e-6);
    EXPECT_NEAR(w.set_values[2], 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(w.set_values[3], 0.8f);
    // The widget is still updated on the fifth frame: the end of its fade does not take it off the
    // update list at once.
    EXPECT_EQ(w.updates, 5);
}

// Records every notification it gets.
struct recording_listener : kvn_eventlistener {
    using kvn_eventlistener::kvn_eventlistener;
    // Keeps bare addresses for comparison only; an entry neither keeps its widget alive nor may be
    // dereferenced after the widget is gone.
    std::vector<std::pair<std::string, const kvn_widget*>> got;
    void notify(const std::string& event, const kvn_wptr<kvn_widget>& payload) override {
        got.emplace_back(event, payload.target());
    }
};

TEST_F(WidgetValues, EverySetValueNotifiesTheListeners) {
    probe_widget w;
    {
        // Construction enters the listener in the shared set and destruction takes it out, so the
        // inner scope decides how long it hears anything.
        recording_listener listener(value_set_event_name);
        EXPECT_TRUE(kvn_eventlistener::listeners().contains(&listener));
        w.setValue(0.5f);
        w.setValue(0.5f);  // unchanged, still notified
        ASSERT_EQ(listener.got.size(), 2u);
        EXPECT_EQ(listener.got[0].first, value_set_event_name);
        EXPECT_EQ(listener.got[1].second, &w);
    }
    EXPECT_TRUE(kvn_eventlistener::listeners().empty());
}

TEST_F(WidgetValues, ListenerMayEndAnotherListenerDuringNotification) {
    probe_widget w;
    auto second = std::make_unique<recording_listener>("x");
    struct ending_listener : kvn_eventlistener {
        // Points at the owning unique_ptr, not at the listener, so that notify can destroy the
        // listener and leave the test's pointer null.
        std::unique_ptr<recording_listener>* victim;
        explicit ending_listener(std::unique_ptr<recording_listener>* v) : kvn_eventlistener("y"), victim(v) {}
        // A further notification would be harmless, since reset() on an empty unique_ptr does
        // nothing.
        void notify(const std::string&, const kvn_wptr<kvn_widget>&) override { victim->reset(); }
    };
    ending_listener first(&second);
    w.setValue(0.1f);  // whichever order the set has, nothing touches the ended one
    EXPECT_EQ(second, nullptr);
}

TEST_F(WidgetValues, WidgetsWithoutStrongOwnerSetValuesWithoutNotifying) {
    auto survivor = std::make_unique<probe_widget>();
    recording_listener listener(value_set_event_name);
    registry.reset();  // releases the survivor's strong reference
    ASSERT_EQ(survivor->strong_count(), 0);
    EXPECT_NO_THROW(survivor->setValue(0.7f));
    EXPECT_FLOAT_EQ(survivor->get_value(), 0.7f);
    EXPECT_TRUE(listener.got.empty());

    // A widget that sets its value in its own destructor, with listeners
    // about, is destroyed quietly whether or not it is registered.
    struct closing_widget : probe_widget {
        // The body of this destructor runs before the probe_widget and kvn_widget parts are
        // destroyed, so the setter override can still append to its vector.
        ~closing_widget() override { setValue(0.0f); }
    };
    // There is no registry at this point, so this widget has no strong owner and its final
    // setValue notifies nobody.
    auto unowned = std::make_unique<closing_widget>();
    EXPECT_NO_THROW(unowned.reset());
    registry = std::make_unique<kvn_widgetregistry>();
    auto owned = std::make_unique<closing_widget>();
    // Saved beforehand because owned is null after the reset; the address is only compared.
    const kvn_widget* owned_address = owned.get();
    EXPECT_NO_THROW(owned.reset());
    // One entry in total: the registered widget is heard even from its destructor, while the
    // survivor and the unowned one added nothing.
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_EQ(listener.got[0].second, owned_address);
}

}  // namespace
