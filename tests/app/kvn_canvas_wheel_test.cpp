// The end of a mouse-wheel gesture on the main canvas: one settled event
// (kind 10) a second after the last wheel step, none while shutting down,
// and none after the canvas is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "kvn_canvas_input_fixture.h"
#include "startup/kvn_custom_events.h"

namespace {

using kvn_test::pump_until;
using kvn_test::widget_event;
using std::chrono::milliseconds;
using clock_type = std::chrono::steady_clock;

class CanvasWheel : public kvn_test::canvas_input_test {};

TEST_F(CanvasWheel, TheStepsOfOneGestureEndInOneSettledEventASecondAfterTheLast) {
    for (const int rotation : {120, 120, -120}) EXPECT_TRUE(mouse(wxEVT_MOUSEWHEEL, false, false, rotation));
    const auto last_step = clock_type::now();
    EXPECT_TRUE(widget->events.empty()) << "a wheel step itself reaches no widget";
    EXPECT_EQ(mice.got.size(), 3u);

    ASSERT_TRUE(pump_until([this] { return !widget->settled_at.empty(); }, std::chrono::seconds(4)));
    const auto after = std::chrono::duration_cast<milliseconds>(widget->settled_at.front() - last_step);
    // The waiting thread looks at the clock every 10 ms; the wall clock it
    // reads has whole milliseconds.
    EXPECT_GE(after.count(), 990) << "settled too early (tolerance 10 ms)";
    EXPECT_LE(after.count(), 1500) << "settled too late (tolerance 500 ms)";
    pump_until([] { return false; }, milliseconds(200));
    EXPECT_EQ(widget->events, (std::vector<widget_event>{{kvn_mouse_kind::command, 0}}));
}

TEST_F(CanvasWheel, TheSettledEventIsDroppedOnceShutDownBegan) {
    wxCommandEvent settled(EVT_KVN_CANVAS_DEFERRED, wxID_ANY);
    kvn_shell::set_shutting_down(true);
    send(settled);
    EXPECT_TRUE(widget->events.empty());
    kvn_shell::set_shutting_down(false);
    send(settled);
    EXPECT_EQ(widget->events, (std::vector<widget_event>{{kvn_mouse_kind::command, 0}}));
}

TEST_F(CanvasWheel, ACanvasDestroyedDuringAGestureGetsNoLateEvent) {
    mouse(wxEVT_MOUSEWHEEL, false, false, 120);
    const auto started = clock_type::now();
    destroy_canvas();
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(clock_type::now() - started).count(), 500)
        << "the waiting thread ends at once when its canvas goes";
    pump_until([] { return false; }, milliseconds(1300));
    EXPECT_TRUE(widget->events.empty());
}

}  // namespace
