// IO receiver widgets: a request waits its delay in engine time and is
// then applied once by the frame update, passing the requested number (not
// the clamped value) to the target; the indexed kind passes the raw value
// and answers "no index"; neither is ever hit by the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kvn_widget_test_support.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"

namespace {

// Follows a value request from a receiver widget to the widget set as its target. Requests only
// wait at first: a test sets the engine time, makes the request, then steps later frames, and the
// registry's frame update applies the request once more than the delay has passed. At that point
// the receiver takes its new value and the target gets a notification, which notified_widget
// stores for comparison. The fixture's registry must exist before a receiver is constructed, as
// the last test shows.
class notified_widget : public kvn_test::probe_widget {
public:
    void receive_notification(const t_widget_notification& n) override { received.push_back(n); }
    std::vector<t_widget_notification> received;
};

class IoReceiver : public kvn_test::registry_test {
protected:
    void frame_at(double ms) {
        kvn_shell::set_engine_time(ms);
        registry->frame_update();
    }
};

TEST_F(IoReceiver, OnlyTheLastRequestIsPassedOnOnceTheDelayHasPassed) {
    notified_widget pivot;
    kvn_ioreceiver_widget x(10);
    // The second argument comes back as the id of the notification, checked as 5 below.
    x.set_target(pivot.self(), 5);
    EXPECT_TRUE(registry->is_updating_widget(x.self()));

    // The delay counts from the engine time at which the request is made, so the clock is set
    // before setValue. With a delay of 10, a request made at 100 is still held at 110 and applied
    // at 111.
    kvn_shell::set_engine_time(100.0);
    x.setValue(0.3f);
    x.setValue(0.4f);  // same frame: replaces the first request
    EXPECT_FLOAT_EQ(x.get_value(), 0.0f) << "a request does not change the value";

    frame_at(105.0);
    frame_at(110.0);  // 10 ms: not more than the delay yet
    EXPECT_TRUE(pivot.received.empty());
    frame_at(111.0);
    ASSERT_EQ(pivot.received.size(), 1u);
    EXPECT_FLOAT_EQ(pivot.received[0].id, 5.0f);
    EXPECT_FLOAT_EQ(pivot.received[0].value, 0.4f);
    EXPECT_FLOAT_EQ(pivot.received[0].kind, kvn_ioreceiver_widget::kind_value_set);
    EXPECT_FLOAT_EQ(x.get_value(), 0.4f);
    frame_at(150.0);
    EXPECT_EQ(pivot.received.size(), 1u) << "applied once";
}

TEST_F(IoReceiver, TheNotificationCarriesTheRequestedNumberNotTheClampedValue) {
    notified_widget owner;
    kvn_ioreceiver_widget r(0);
    r.set_target(owner.self(), 1);
    kvn_shell::set_engine_time(50.0);
    r.setValue(1.5f);
    frame_at(50.0);
    EXPECT_TRUE(owner.received.empty()) << "the engine time has to move on";
    frame_at(51.0);
    EXPECT_FLOAT_EQ(r.get_value(), 1.0f);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_FLOAT_EQ(owner.received[0].value, 1.5f);
}

TEST_F(IoReceiver, TheIndexedKindPassesTheRawValueAndKeepsTheEvent) {
    notified_widget set;
    kvn_ioreceiver_widget_indexed r(0);
    r.set_target(set.self(), 2);
    r.set_value_from(kvn_io_event{0.5f, 7.0f, kvn_io_event::mode_fix, kvn_io_event::source_midi});
    EXPECT_FLOAT_EQ(r.get_last_event().value, 0.5f);
    EXPECT_FLOAT_EQ(r.get_last_event().raw_value, 7.0f);
    EXPECT_EQ(r.get_last_event().source, kvn_io_event::source_midi);
    frame_at(1.0);
    ASSERT_EQ(set.received.size(), 1u);
    EXPECT_FLOAT_EQ(set.received[0].value, 7.0f);
    EXPECT_FLOAT_EQ(r.get_value(), static_cast<float>(kvn_widget::no_index));
    EXPECT_EQ(r.get_type_id(), kvn_widget_kind::io_receiver);
}

TEST_F(IoReceiver, AGoneTargetReceivesNothing) {
    auto owner = std::make_unique<notified_widget>();
    kvn_ioreceiver_widget r(0);
    r.set_target(owner->self(), 1);
    // The target is destroyed while the receiver still has it set. The frame update must then
    // apply the request to the receiver's own value without calling the destroyed widget.
    owner.reset();
    r.setValue(0.5f);
    frame_at(1.0);
    EXPECT_FLOAT_EQ(r.get_value(), 0.5f);
}

TEST_F(IoReceiver, ItDrawsNoRectangleSoThePointerNeverReachesIt) {
    reset_screen_rects();
    kvn_ioreceiver_widget r(0);
    r.draw();
    EXPECT_TRUE(screen_rects().empty());
    EXPECT_TRUE(find_widgets_at_point(0, 0).empty());
}

// Uses plain TEST, so no registry fixture is set up, and the constructor throws instead of leaving
// a receiver without an owner.
TEST(IoReceiverWithoutRegistry, NeedsAStrongOwner) {
    EXPECT_EQ(kvn_test::runtime_error_text([] { kvn_ioreceiver_widget r(0); }), "No strong pointer yet");
}

}  // namespace
