// The layer manager's value and IO events select slots on the active track
// (on every track in fixture mode); its own value is the selected slot's
// share of the slots.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kvn_layermanager_fixture.h"

namespace {

using namespace kvn_layermanager_test;

class LayerManagerSelection : public layermanager_test {};

TEST_F(LayerManagerSelection, ValuesAndEventsSelectSlotsOfTheActiveTrack) {
    struct case_row {
        bool io_event;  // else setValue
        float value;    // setValue's value or the event's raw value
        int expected;
    };
    const case_row rows[] = {
        {false, 0.5f, 4},                                           // a fraction of the eight slots
        {false, 0.3f, 2},                                           // 2.4 rounds down
        {false, 0.0625f, 1},                                        // 0.5 rounds away from zero
        {false, 0.0f, 0},    {false, -2.0f, 0},                     // below 0: the first slot
        {false, 3.0f, 2},                                           // 1 or more: a 1-based number
        {false, 1.0f, 0},    {false, 8.0f, 7},  {false, 40.0f, 7},  // numbers past the count: the last slot
        {true, 2.9f, 2},                                            // raw values are 0-based and truncated
        {true, 5.0f, 5},
    };
    fill(0);
    fill(1);
    tracks->get_track(1)->select_layer(0);
    tracks->select_track(0);
    for (const case_row& row : rows) {
        SCOPED_TRACE(std::string(row.io_event ? "event " : "value ") + std::to_string(row.value));
        tracks->select_layer(6);
        if (row.io_event) {
            kvn_io_event event;
            event.value = 0.5f;
            event.raw_value = row.value;
            event.mode = kvn_io_event::mode_fix;
            event.source = kvn_io_event::source_midi;
            layers->set_value_from(event);
        } else {
            layers->setValue(row.value);
        }
        EXPECT_EQ(track(0).get_selected_layer_index(), row.expected);
    }
    EXPECT_EQ(track(1).get_selected_layer_index(), 0) << "the other track keeps its selection";
}

TEST_F(LayerManagerSelection, FixtureModeSelectsOnEveryTrack) {
    set_fixture_mode(true);
    kvn_io_event event;
    event.raw_value = 2.9f;
    layers->set_value_from(event);
    EXPECT_EQ(track(0).get_selected_layer_index(), 2);
    EXPECT_EQ(track(1).get_selected_layer_index(), 2);

    layers->setValue(0.5f);
    EXPECT_EQ(track(0).get_selected_layer_index(), 4);
    EXPECT_EQ(track(1).get_selected_layer_index(), 4);
}

TEST_F(LayerManagerSelection, ItsValueIsTheSelectedSlotsShare) {
    fill(0);
    fill(1);
    tracks->select_track(0);
    tracks->select_layer(2);
    EXPECT_FLOAT_EQ(layers->get_value(), 0.25f);
    tracks->select_track(1);
    tracks->select_layer(6);
    EXPECT_FLOAT_EQ(layers->get_value(), 0.75f) << "the active track's selection counts";
}

TEST_F(LayerManagerSelection, WithoutAnActiveTrackItThrows) {
    tracks->kvn_widget::setValue(1.0f);  // the track count itself names no track
    ASSERT_FALSE(tracks->get_active_track());
    EXPECT_THROW(layers->get_value(), std::runtime_error);
    EXPECT_THROW(layers->setValue(0.5f), std::runtime_error);
    EXPECT_THROW(layers->drop_files({}), std::runtime_error);
}

}  // namespace
