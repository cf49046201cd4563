// Event listeners: the recording of widgets whose value is set, and the
// preload addresses a preload place takes from the recording.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvn_widget_test_support.h"
#include "widgets/events/kvn_eventlistener_preload.h"

using kvn_test::probe_widget;

namespace {

// Sets widget values and checks what a preload listener has recorded. A listener joins a shared
// set when it is constructed and leaves it when destroyed; setValue notifies the listeners in that
// set, and a listener keeps the widget only if the event name is its own. The preload addresses
// are then picked out of that recording.
class EventListeners : public kvn_test::registry_test {};

TEST_F(EventListeners, ARecordingHoldsEachSetWidgetOnceAndOnlyForItsOwnEvent) {
    probe_widget a, b;
    kvn_eventlistener_preload preload;
    kvn_eventlistener_t<kvn_wptr<kvn_widget>> other("something else");
    EXPECT_TRUE(kvn_eventlistener::listeners().contains(&preload));
    a.setValue(0.1f);
    // Setting the same widget twice adds one entry, so three calls leave two recorded widgets.
    a.setValue(0.2f);
    b.setValue(0.3f);
    EXPECT_EQ(preload.recorded_widgets().size(), 2u);
    EXPECT_TRUE(preload.recorded_widgets().contains(a.self()));
    EXPECT_TRUE(other.recorded_widgets().empty());
    // The name must match in length as well as in its bytes.
    std::string longer(value_set_event_name);
    longer.push_back('x');
    preload.notify(longer, b.self());
    EXPECT_EQ(preload.recorded_widgets().size(), 2u);
}

TEST_F(EventListeners, AListenerLeavesTheSetWhenItGoes) {
    // The size is compared with this starting value, not with zero, so listeners from elsewhere do
    // not matter.
    const std::size_t before = kvn_eventlistener::listeners().size();
    auto listener = std::make_unique<kvn_eventlistener_preload>();
    EXPECT_TRUE(kvn_eventlistener::listeners().contains(listener.get()));
    listener.reset();
    EXPECT_EQ(kvn_eventlistener::listeners().size(), before);
    probe_widget w;
    w.setValue(0.5f);  // nobody to notify
}

TEST_F(EventListeners, PreloadAddressesKeepOnlyLivingPreloadWidgets) {
    probe_widget place_speed, track_slider, unnamed;
    auto gone = std::make_unique<probe_widget>();
    place_speed.set_address("/kvn/preload/3/speed");
    track_slider.set_address("/kvn/track/1/opacity");
    gone->set_address("/kvn/preload/4/speed");
    kvn_eventlistener_preload preload;
    for (kvn_widget* w : std::vector<kvn_widget*>{&place_speed, &track_slider, &unnamed, gone.get()}) w->setValue(1.0f);
    gone.reset();
    // The deleted widget still counts, as the recording holds weak pointers and keeps the dead
    // entry. preload_addresses leaves it out, along with the track address and the widget without
    // an address: four entries give one result.
    EXPECT_EQ(preload.recorded_widgets().size(), 4u);
    EXPECT_EQ(preload.preload_addresses(), (std::vector<std::string>{"/kvn/preload/3/speed"}));
}

}  // namespace
