// The program's own event types and the end-of-wheel notice that a burst of
// wheel events turns into exactly one EVT_KVN_CANVAS_DEFERRED, which never
// arrives once its watcher has gone.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>

#include "startup/kvn_custom_events.h"
#include "startup/kvn_end_of_wheel_scroll.h"
#include "support/kvn_test_env.h"

// Checks that the program's event types are numbers of their own, and that a wheel watcher sends
// its frame one deferred event about a second after the last turn. The watcher waits on a thread
// and queues the notice; the handler runs only when the test calls ProcessPendingEvents. The tests
// therefore pump events until a steady_clock deadline, and in the last case hold back from pumping
// so that the notice stays queued.
TEST(CustomEvents, TypesAreDistinctFromEachOtherAndTheToolkits) {
    const std::set<wxEventType> types{EVT_KVN_FRAME_UPDATE, EVT_KVN_UPDATE_LIVE, EVT_KVN_CANVAS_DEFERRED,
                                      EVT_KVN_MAIN_FRAME_COMMAND, EVT_KVN_FILES_DROPPED};
    // A set drops duplicates, so two types with the same number would leave fewer than five.
    EXPECT_EQ(types.size(), 5u);
    const wxEventType toolkit_types[] = {wxEVT_NULL,   wxEVT_BUTTON, wxEVT_MENU, wxEVT_MOUSEWHEEL,
                                         wxEVT_THREAD, wxEVT_IDLE,   wxEVT_SIZE, wxEVT_PAINT};
    for (const wxEventType toolkit : toolkit_types) EXPECT_EQ(types.count(toolkit), 0u);
}

TEST(CustomEvents, WheelBurstGivesOneDeferredEventAfterTheLast) {
    ASSERT_TRUE(kvn_test::require_gui());
    using clock = std::chrono::steady_clock;
    auto* canvas = new wxFrame(nullptr, wxID_ANY, "canvas");
    std::vector<clock::time_point> arrivals;
    std::vector<int> rotations;
    canvas->Bind(EVT_KVN_CANVAS_DEFERRED, [&](wxCommandEvent& event) {
        arrivals.push_back(clock::now());
        // Reads the rotation inside the handler and keeps only the number, so no pointer to the
        // mouse event outlives the call.
        rotations.push_back(static_cast<wxMouseEvent*>(event.GetClientData())->GetWheelRotation());
    });
    {
        kvn_end_of_wheel_scroll wheel(*canvas);
        wxMouseEvent motion(wxEVT_MOTION);
        wheel.handle_mousewheel(motion);  // no rotation: ignored
        EXPECT_FALSE(wheel.waiting());

        clock::time_point last;
        // Turns come 40 ms apart, far less than the one second of quiet, so no notice falls due
        // during the burst. The rotations 1 to 15 differ, which shows whose copy was saved.
        for (int i = 1; i <= 15; ++i) {
            wxMouseEvent turn(wxEVT_MOUSEWHEEL);
            turn.m_wheelRotation = i;
            wheel.handle_mousewheel(turn);
            last = clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        EXPECT_TRUE(wheel.waiting());
        // Runs 600 ms past the due time, so a second notice arriving late would still be counted.
        const auto deadline = last + std::chrono::milliseconds(1600);
        while (clock::now() < deadline) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(arrivals.size(), 1u);
        const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[0] - last).count();
        EXPECT_GE(delay, 990);  // wxGetLocalTimeMillis and steady_clock may differ by a tick
        EXPECT_LT(delay, 1300) << "one second plus polling and the test loop's 5 ms";
        EXPECT_EQ(rotations[0], 15);  // the saved copy of the last wheel event
        EXPECT_FALSE(wheel.waiting());
    }
    // Comes after the watcher's scope, because the watcher was built on a reference to this frame.
    canvas->Destroy();
}

TEST(CustomEvents, WheelEventNeverArrivesAfterItsWatcherHasGone) {
    ASSERT_TRUE(kvn_test::require_gui());
    auto* canvas = new wxFrame(nullptr, wxID_ANY, "canvas");
    int arrivals = 0;
    canvas->Bind(EVT_KVN_CANVAS_DEFERRED, [&](wxCommandEvent&) { ++arrivals; });
    const auto pump_for = [](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Gone while its thread waits, and gone after its thread has queued the
    // notice but before the GUI thread got to it.
    for (const bool let_it_queue : {false, true}) {
        SCOPED_TRACE(let_it_queue ? "gone with the notice queued" : "gone while waiting");
        {
            kvn_end_of_wheel_scroll wheel(*canvas);
            wxMouseEvent turn(wxEVT_MOUSEWHEEL);
            turn.m_wheelRotation = 1;
            wheel.handle_mousewheel(turn);
            // Waits without pumping events: the thread has queued its notice by the time waiting()
            // turns false, and it is still undelivered when the watcher is destroyed.
            if (let_it_queue) {
                while (wheel.waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        pump_for(std::chrono::milliseconds(100));
        // The count is not reset between passes, so a late notice from the first would show in the
        // second, whose wait lasts longer than the time the first had left.
        EXPECT_EQ(arrivals, 0);
    }
    canvas->Destroy();
}
