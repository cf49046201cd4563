// The keyboard and timer receivers in the application: made and taken down
// in their engine slots, the timer answering the time-warp commands.
#include <gtest/gtest.h>

#include "app/composition/kvn_composition.h"
#include "app/kvn_engine_objects.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iokeyboard.h"
#include "io/kvn_iotimer.h"

namespace {

// Follows both receivers from empty slots through creation to destruction. The composition's own
// timer pointer and the lookup by name are checked together, because they must agree at each
// stage: both null, both the same object, then both null again.
TEST(IoTimerWiring, EngineSlotsMakeTheKeyboardAndTimerReceivers) {
    kvn_composition composition;
    kvn_io_receivers& receivers = composition.io_composition().receivers();
    EXPECT_EQ(receivers.find("timer"), nullptr);
    EXPECT_EQ(composition.timer_receiver(), nullptr);
    composition.engine_objects().create(kvn_engine_object::timer_receiver);
    composition.engine_objects().create(kvn_engine_object::keyboard_receiver);
    ASSERT_NE(composition.timer_receiver(), nullptr);
    EXPECT_EQ(receivers.find("timer"), composition.timer_receiver());
    EXPECT_NE(dynamic_cast<kvn_iokeyboard*>(receivers.find("keyboard")), nullptr);

    kvn_config& config = composition.config();
    config.set_int("/io/dialog_timewarp", "starttimetype", 0);
    // The settings are written after the receiver was made, so it has to read them when the warp
    // starts or later. Only the leading number of the text counts: "3600.0 (1sec ~ 1hr)" gives a
    // speed of 3600.0.
    config.set_string("/io/dialog_timewarp", "warpspeed", "3600.0 (1sec ~ 1hr)");
    config.set_string("/io/dialog_timewarp", "stepcount", "10");
    composition.timer_receiver()->start_time_warp();
    EXPECT_DOUBLE_EQ(composition.timer_receiver()->get_warp_speed(), 3600.0);

    composition.engine_objects().destroy(kvn_engine_object::keyboard_receiver);
    composition.engine_objects().destroy(kvn_engine_object::timer_receiver);
    EXPECT_EQ(receivers.find("timer"), nullptr);
    EXPECT_EQ(receivers.find("keyboard"), nullptr);
    EXPECT_EQ(composition.timer_receiver(), nullptr);
}

}  // namespace
