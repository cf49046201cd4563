// The curve model: evaluation per type and loop mode, the pivot rules and
// editing operations, notifications, undo and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "kvn_splinecontrol_fixture.h"

namespace kvn_test {
namespace {

using points = kvn_splinecontrol::point_list;

// The gaps in x differ (0.2, 0.25, 0.25, 0.3), so an evaluation by pivot index gives other results
// than one by x. The scipy script repeats these numbers; change both together.
const points spline_uneven{{0.0, 0.1}, {0.2, 0.7}, {0.45, 0.3}, {0.7, 0.9}, {1.0, 0.4}};

// The y values scipy's Akima interpolator gives through spline_uneven at xs;
// empty when scipy is not there.
std::vector<double> spline_scipy_akima(const std::vector<double>& at) {
    // Python's repr prints enough digits to recover each double exactly. Error output is
    // discarded, so a missing interpreter or module simply yields no numbers.
    std::ostringstream script;
    script << "/usr/bin/python3 -c \"from scipy.interpolate import Akima1DInterpolator as A;"
              "f=A([0,0.2,0.45,0.7,1.0],[0.1,0.7,0.3,0.9,0.4]);print(' '.join(repr(float(f(v))) for v in [";
    // The comma left after the last value is legal in a Python list.
    for (double x : at) script << x << ",";
    script << "]))\" 2>/dev/null";
    std::vector<double> out;
    FILE* pipe = popen(script.str().c_str(), "r");
    if (!pipe) return out;
    char buffer[4096] = {};
    // fread on the pipe waits for the end of output or a full buffer, so one read collects the
    // whole line. One byte is held back for the terminating zero.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    std::istringstream values(std::string(buffer, got));
    double v = 0.0;
    while (values >> v) out.push_back(v);
    return out;
}

// Bezier reference computed from the y values alone, with t standing directly for x. Needs at
// least one point, since size() - 1 would wrap around for an empty list.
double spline_bernstein(const points& p, double t) {
    const std::size_t n = p.size() - 1;
    double sum = 0.0;
    for (std::size_t k = 0; k <= n; ++k) {
        double c = 1.0;
        // Builds the binomial coefficient as a running product. For n = 4 and k = 2 it goes 1, 3 /
        // 1 = 3, then 3 * 4 / 2 = 6.
        for (std::size_t j = 1; j <= k; ++j) c = c * static_cast<double>(n - k + j) / static_cast<double>(j);
        sum += c * std::pow(t, static_cast<double>(k)) * std::pow(1.0 - t, static_cast<double>(n - k)) * p[k].second;
    }
    return sum;
}

TEST_F(spline_test, a_new_curve_is_the_catmull_diagonal) {
    open_spline& c = make_default();
    EXPECT_EQ(c.get_pivots().size(), 5u);
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::catmull);
    EXPECT_EQ(c.get_loop_mode(), kvn_splinecontrol::loop_hold);
    EXPECT_FLOAT_EQ(c.get_position(), -33.0f);
    // On the diagonal y equals x, so the expected value is the position itself, through both
    // evaluation calls.
    EXPECT_NEAR(c.evaluate(0.3).second, 0.3, 1e-6);
    EXPECT_NEAR(c.evaluate_y(0.3), 0.3f, 1e-6f);
    EXPECT_EQ(c.get_type_id(), 41);
}

TEST_F(spline_test, akima_agrees_with_scipy) {
    const std::vector<double> at{0.05, 0.1, 0.3, 0.5, 0.62, 0.85, 0.97};
    const std::vector<double> wanted = spline_scipy_akima(at);
    // Comparing sizes also catches output cut short, which would otherwise be indexed past its end
    // below.
    if (wanted.size() != at.size()) GTEST_SKIP() << "python3-scipy is not installed";
    open_spline& c = make(spline_uneven, kvn_splinecontrol::akima);
    // An Akima curve can overshoot its points, and the curve is expected to stay within 0..1, so
    // the reference is clamped before comparing.
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(c.evaluate_y(at[k]), std::clamp(wanted[k], 0.0, 1.0), 2e-5) << at[k];
}

TEST_F(spline_test, bezier_catmull_linear_and_flat_match_their_references) {
    struct spline_case {
        int type;
        double x;
        double wanted;
    };
    // Catmull: knots at the pivot indices, u = 4 m; 0.4 lies in the second
    // interval (u = 1.6) between pivots 1 and 2.
    const auto catmull = [](double p0, double p1, double p2, double p3, double a) {
        // The uniform Catmull-Rom polynomial: a runs from 0 at p1 to 1 at p2, and p0 and p3 only
        // shape the slopes. For x = 0.6, u is 2.4, which gives a = 0.4 between pivots 2 and 3.
        return 0.5 * ((2 * p1) + (-p0 + p2) * a + (2 * p0 - 5 * p1 + 4 * p2 - p3) * a * a +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * a * a * a);
    };
    // Linear at 0.1 is halfway between 0.1 and 0.7, so 0.4. Flat holds the left pivot's value:
    // 0.44 still gives 0.7, while 0.45 is on the next pivot and gives 0.3. The unknown type 17
    // evaluates to 0.
    const spline_case cases[] = {
        {kvn_splinecontrol::bezier, 0.3, spline_bernstein(spline_uneven, 0.3)},
        {kvn_splinecontrol::bezier, 0.8, spline_bernstein(spline_uneven, 0.8)},
        {kvn_splinecontrol::catmull, 0.4, catmull(0.1, 0.7, 0.3, 0.9, 0.6)},
        {kvn_splinecontrol::catmull, 0.6, catmull(0.7, 0.3, 0.9, 0.4, 0.4)},
        {kvn_splinecontrol::linear, 0.1, 0.4},
        {kvn_splinecontrol::linear, 0.85, 0.65},
        {kvn_splinecontrol::flat, 0.44, 0.7},
        {kvn_splinecontrol::flat, 0.45, 0.3},
        {kvn_splinecontrol::flat, 0.99, 0.9},
        {17, 0.5, 0.0},
    };
    for (const spline_case& test : cases) {
        // A new curve per case keeps cached values of one type out of the next.
        open_spline& c = make(spline_uneven, test.type);
        EXPECT_NEAR(c.evaluate_y(test.x), test.wanted, 2e-5) << test.type << " at " << test.x;
        EXPECT_NEAR(c.evaluate(test.x).second, test.wanted, 2e-5) << test.type << " at " << test.x;
    }
}

TEST_F(spline_test, loop_modes_map_into_the_span) {
    // The span runs from 0.2 to 0.6. Repeat carries 0.7, which is 0.1 past the end, to 0.3, a
    // quarter of the way, so y is 0.2.
    open_spline& c = make({{0.2, 0.0}, {0.6, 0.8}}, kvn_splinecontrol::linear, kvn_splinecontrol::loop_repeat);
    EXPECT_NEAR(c.wrap_position(0.7), 0.3, 1e-6);
    EXPECT_NEAR(c.evaluate_y(0.7), 0.2f, 1e-5f);
    c.set_loop_mode(kvn_splinecontrol::loop_pingpong);
    // Ping-pong reflects at the end instead: 0.1 past 0.6 becomes 0.5, three quarters of the way,
    // so y is 0.6.
    EXPECT_NEAR(c.wrap_position(0.7), 0.5, 1e-6);
    EXPECT_NEAR(c.evaluate_y(0.7), 0.6f, 1e-5f);
    c.set_loop_mode(kvn_splinecontrol::loop_hold);
    // Hold clamps to the nearer end pivot, however far outside the position lies.
    EXPECT_FLOAT_EQ(c.evaluate_y(0.1), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate_y(-3.0), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate_y(0.9), 0.8f);
}

TEST_F(spline_test, one_pivot_or_none_and_two_pivot_catmull) {
    open_spline& one = make({{0.4, 0.6}}, kvn_splinecontrol::akima, kvn_splinecontrol::loop_repeat);
    for (double x : {0.0, 0.4, 0.9}) EXPECT_FLOAT_EQ(one.evaluate_y(x), 0.6f);
    // From here on the reference named one is dangling, because make destroys the curve it refers
    // to.
    open_spline& none = make({}, kvn_splinecontrol::linear);
    EXPECT_FLOAT_EQ(none.evaluate_y(0.5), 0.0f);
    EXPECT_EQ(none.evaluate(0.5), (kvn_splinecontrol::point{0.0, 0.0}));
    EXPECT_TRUE(none.get_points(200.0f).empty());
    // With two pivots there are no outer neighbours to shape the curve, and the result is the
    // straight line: 0.2 + 0.25 * 0.4 = 0.3.
    open_spline& two = make({{0.0, 0.2}, {1.0, 0.6}}, kvn_splinecontrol::catmull);
    EXPECT_NEAR(two.evaluate_y(0.25), 0.3f, 1e-6f);
}

TEST_F(spline_test, caches_hold_until_the_curve_changes_and_stay_bounded) {
    open_spline& c = make(spline_uneven, kvn_splinecontrol::linear);
    const float before = c.evaluate_y(0.3);
    // Setting y directly does not tell the curve. After constrain_pivots the value at 0.3 falls
    // from 0.54 to 0.12.
    c.get_pivots()[1]->set_y(0.0f);  // no constrain: the cached value stays
    EXPECT_FLOAT_EQ(c.evaluate_y(0.3), before);
    c.constrain_pivots();
    EXPECT_NE(c.evaluate_y(0.3), before);
    // Queries 100000 different positions through both calls; the factor 2 in the bound allows one
    // full cache for each.
    for (int k = 0; k < 100000; ++k) {
        c.evaluate_y(k * 1e-5);
        c.evaluate(k * 1e-5);
    }
    EXPECT_LE(c.cached_positions(), 2 * kvn_splinecontrol::cache_limit);
}

TEST_F(spline_test, constrain_keeps_the_pivots_ascending) {
    open_spline& c = make({{0.0, 0.0}, {0.3, 0.0}, {0.6, 0.0}, {1.0, 0.0}});
    // Pivot 2 now lies left of pivot 1 at 0.3. Constraining does not swap them but pushes pivot 2
    // to just right of its neighbour, 1e-5 away.
    c.get_pivots()[2]->set_x(0.1f);
    c.constrain_pivots();
    EXPECT_NEAR(xs(c)[2], 0.3f + 1e-5f, 1e-7f);
    c.get_pivots()[0]->set_x(-0.2f);
    c.constrain_pivots();
    EXPECT_FLOAT_EQ(xs(c)[0], 0.0f);
    // The last pivot at 0 pushes all others below it.
    c.get_pivots()[3]->set_x(0.0f);
    c.constrain_pivots();
    const std::vector<float> after = xs(c);
    EXPECT_FLOAT_EQ(after[3], 0.0f);
    // Keeping the order outranks the lower limit of 0: working back from the last pivot, the
    // others end at -1e-5, -2e-5 and -3e-5.
    EXPECT_NEAR(after[2], -1e-5f, 1e-7f);
    EXPECT_NEAR(after[0], -3e-5f, 1e-7f);
}

TEST_F(spline_test, insert_set_or_insert_and_remove) {
    open_spline& c = make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    owner->heard.clear();
    c.insert_pivot({0.25, 0.9});
    ASSERT_EQ(c.get_pivots().size(), 4u);
    EXPECT_FLOAT_EQ(c.get_pivots()[1]->get_y(), 0.9f);
    c.insert_pivot({1.5, 0.1});  // no enclosing pair: nothing
    EXPECT_EQ(c.get_pivots().size(), 4u);
    // Within 0.01 of a pivot: moves it.
    c.set_or_insert_pivot({0.505, 0.2});
    EXPECT_EQ(c.get_pivots().size(), 4u);
    EXPECT_FLOAT_EQ(c.get_pivots()[2]->get_y(), 0.2f);
    c.set_or_insert_pivot({0.75, 0.3});
    EXPECT_EQ(c.get_pivots().size(), 5u);
    // The four calls above leave four notifications of kind 51 in total.
    EXPECT_EQ(owner->kinds(), (std::vector<float>{51.0f, 51.0f, 51.0f, 51.0f}));

    kvn_pivot::clear_selection();
    select(c, 0);
    select(c, 2);
    select(c, 4);
    // Both ends and the pivot near 0.5 are selected, but end pivots cannot be removed, so five
    // pivots become four.
    c.remove_selected_pivots();
    EXPECT_EQ(c.get_pivots().size(), 4u);
    EXPECT_FLOAT_EQ(xs(c).front(), 0.0f);
    EXPECT_FLOAT_EQ(xs(c).back(), 1.0f);
}

TEST_F(spline_test, next_and_previous_pivot) {
    open_spline& c = make({{0.0, 0.0}, {0.3, 0.0}, {0.6, 0.0}, {1.0, 0.0}});
    // A pivot exactly at the given position is skipped, so the search from 0.3 finds 0.6 and also
    // selects that pivot.
    EXPECT_FLOAT_EQ(c.next_pivot(0.3f), 0.6f);
    EXPECT_TRUE(kvn_pivot::is_selected(c.get_pivots()[2].target()));
    // The pivot at 1.0 is just 0.005 ahead and does not count as a next one, so the input comes
    // back unchanged.
    EXPECT_FLOAT_EQ(c.next_pivot(0.995f), 0.995f);
    EXPECT_FLOAT_EQ(c.previous_pivot(0.5f), 0.3f);
    EXPECT_TRUE(kvn_pivot::is_selected(c.get_pivots()[1].target()));
    // Stepping moves the selection: the pivot selected by next_pivot above is no longer selected.
    EXPECT_FALSE(kvn_pivot::is_selected(c.get_pivots()[2].target()));
    EXPECT_FLOAT_EQ(c.previous_pivot(0.0f), 0.0f);
}

TEST_F(spline_test, flat_ends_follow_the_selected_end) {
    open_spline& c =
        make({{0.0, 0.2}, {0.5, 0.5}, {1.0, 0.9}}, kvn_splinecontrol::flat, kvn_splinecontrol::loop_repeat);
    select(c, 0);
    c.match_flat_ends();
    // Under repeat the selected first pivot gives its height to the last one.
    EXPECT_FLOAT_EQ(c.get_pivots()[2]->get_y(), 0.2f);
    // Without this, the first pivot would remain selected along with the last and the second half
    // would not test one selected end.
    kvn_pivot::clear_selection();
    c.set_loop_mode(kvn_splinecontrol::loop_pingpong);
    c.get_pivots()[2]->set_y(0.7f);
    select(c, 2);
    c.match_flat_ends();
    // Under ping-pong the partner of the last pivot is the one before it. A flat curve holds that
    // pivot's value over the whole last interval.
    EXPECT_FLOAT_EQ(c.get_pivots()[1]->get_y(), 0.7f);
}

TEST_F(spline_test, pivot_notifications_are_forwarded) {
    open_spline& c = make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    owner->heard.clear();
    // The flag is static, so it is cleared before and after the loop to keep this test independent
    // of others and leave nothing behind for them.
    kvn_splinecontrol::popup_request = false;
    for (float kind : {47.0f, 48.0f, -1.0f, 1.0f, 7.0f})
        c.receive_notification(t_widget_notification{49.0f, 0.0f, 0.0f, kind});
    // Kinds 48 and 1 both reach the owner as 51 and -1 becomes 50, while 47 and the unrelated 7
    // pass through unchanged.
    EXPECT_EQ(owner->kinds(), (std::vector<float>{47.0f, 51.0f, 50.0f, 51.0f, 7.0f}));
    EXPECT_TRUE(kvn_splinecontrol::popup_request);
    kvn_splinecontrol::popup_request = false;
    // A pivot's own drag reaches the curve as a move.
    c.get_pivots()[1]->move_to(0.2f, 0.9f);
    // The notification is what makes the curve take up the new place; evaluate_y then gives the
    // pivot's own height at 0.2.
    c.get_pivots()[1]->notify_moved();
    EXPECT_EQ(owner->kinds().back(), 51.0f);
    EXPECT_NEAR(c.evaluate_y(0.2), 0.9f, 1e-6f);
    EXPECT_EQ(owner->heard.back().id, 3.0f);
}

TEST_F(spline_test, undo_walks_the_curve_states) {
    open_spline& c = make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    // Counted after make, so that states recorded while building the curve do not matter.
    const std::size_t states = c.undo_state_count();
    c.insert_pivot({0.25, 0.8});
    EXPECT_EQ(c.undo_state_count(), states + 1);
    c.undo();
    EXPECT_EQ(c.get_pivots().size(), 3u);
    EXPECT_EQ(c.undo_state_count(), states + 1);  // loading an undo state records none
    c.redo();
    ASSERT_EQ(c.get_pivots().size(), 4u);
    EXPECT_NEAR(c.get_pivots()[1]->get_y(), 0.8f, 1e-6f);
    // The reset state stays the one the curve was made with.
    EXPECT_EQ(c.get_reset_state().points.size(), 3u);
    c.reset_curve();
    EXPECT_EQ(c.get_pivots().size(), 3u);
}

TEST_F(spline_test, sample_counts_follow_the_width) {
    EXPECT_EQ(kvn_splinecontrol::sample_count(29.0f), 0);
    EXPECT_EQ(kvn_splinecontrol::sample_count(30.0f), 15);
    EXPECT_EQ(kvn_splinecontrol::sample_count(400.0f), 195);
    open_spline& c = make_default();
    const std::vector<float> samples = c.get_points(30.0f);
    ASSERT_EQ(samples.size(), 15u);
    // Sample k lies at k / 15, so the last of 15 is at 14 / 15 and the end at 1 is not sampled. On
    // the default diagonal, y equals that x.
    EXPECT_NEAR(samples.back(), 14.0f / 15.0f, 1e-5f);
}

TEST_F(spline_test, axis_labels_and_owner_units) {
    struct label_case {
        double value;
        const char* text;
    };
    // The first character is the sign or a blank, and the decimals shrink as the whole part grows:
    // 0.50, 12.3, 250.
    const label_case cases[] = {
        {0.5, " 0.50"}, {-12.34, "-12.3"}, {250.0, " 250"}, {12345.0, " 1234"}, {-7.0, "-7.00"}};
    for (const label_case& test : cases)
        EXPECT_EQ(kvn_splinecontrol::format_axis_value(test.value), wxString(test.text)) << test.value;

    open_spline& c = make({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    // Labels use the owner's units: a height of 0.5 in the range 10 to 30 reads 20.0. The reverse
    // maps 25 to (25 - 10) / 20 = 0.75.
    c.set_y_range({10.0, 30.0});
    select(c, 1);
    c.update_middle_labels();
    c.update_axis_labels();
    EXPECT_TRUE(c.middle_labels_shown());
    EXPECT_EQ(c.label_texts()[1], wxString(" 20.0"));
    c.set_selected_pivot_value(25.0, false);
    EXPECT_NEAR(c.get_pivots()[1]->get_y(), 0.75f, 1e-6f);
    // Equal range ends: labels at the minimum, nothing moves.
    c.set_y_range({4.0, 4.0});
    c.set_selected_pivot_value(9.0, false);
    EXPECT_NEAR(c.get_pivots()[1]->get_y(), 0.75f, 1e-6f);
    c.update_middle_labels();
    c.update_axis_labels();
    for (const wxString& text : c.label_texts()) EXPECT_EQ(text.Find("nan"), wxNOT_FOUND);
    // None of this curve's pivots selected: nothing moves.
    kvn_pivot::clear_selection();
    c.set_y_range({0.0, 1.0});
    c.set_selected_pivot_value(0.1, false);
    EXPECT_NEAR(c.get_pivots()[1]->get_y(), 0.75f, 1e-6f);
}

}  // namespace
}  // namespace kvn_test
