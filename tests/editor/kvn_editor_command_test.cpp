// The editor's preload commands: a burst of values at a command receiver
// gives one command once the receiver's delay has passed in engine time,
// and the command presses the named control of the preload it names.
#include <gtest/gtest.h>

#include <lo/lo.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_editor_test_fixture.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

constexpr const char* unresolved = "Error:Could not resolve command";

class EditorCommand : public kvn_test::editor_test {
protected:
    // An OSC message with one float, to the address, at the engine time.
    void send_at(double ms, const char* address, float number) {
        kvn_shell::set_engine_time(ms);
        kvn_widget* target = resolve(address);
        ASSERT_NE(target, nullptr) << address;
        const kvn_test::lo_received_message message(address, [&](lo_message m) { lo_message_add_float(m, number); });
        EXPECT_TRUE(target->receive_osc(message, ""));
    }
    void frame_at(double ms) {
        kvn_shell::set_engine_time(ms);
        registry->frame_update();
    }
    void command(std::int32_t receiver_index, float number) {
        editor->receive_notification(t_widget_notification{static_cast<float>(receiver_index), number, 0.0f,
                                                           kvn_ioreceiver_widget::kind_value_set});
    }
};

TEST_F(EditorCommand, ABurstGivesOneCommandForTheLastNumberAfterTheDelay) {
    send_at(1000.0, "/kvn/preload/flipflop", 1.0f);
    frame_at(1020.0);
    send_at(1025.0, "/kvn/preload/flipflop", 2.0f);
    frame_at(1040.0);
    send_at(1045.0, "/kvn/preload/flipflop", 3.0f);
    frame_at(1110.0);
    frame_at(1145.0);  // 100 ms after the last value: not past the delay yet
    EXPECT_EQ(pressed("Flipflop"), std::vector<int>{});
    frame_at(1146.0);
    EXPECT_EQ(pressed("Flipflop"), std::vector<int>{3});
    frame_at(1300.0);
    EXPECT_EQ(pressed("Flipflop"), std::vector<int>{3}) << "pressed once";
    EXPECT_EQ(pressed("Add"), std::vector<int>{});

    send_at(2000.0, "/kvn/preload/add", 4.0f);
    frame_at(2101.0);
    EXPECT_EQ(pressed("Add"), std::vector<int>{4});
    EXPECT_EQ(log.texts(wxLOG_Error), std::vector<std::string>{});
}

TEST_F(EditorCommand, TheNumberNamesThePreloadFromOneWithFractionsCut) {
    const struct {
        float number;
        std::vector<int> pressed;
    } rows[] = {
        {1.0f, {1}},
        {1.9f, {1}},
        {0.5f, {1}},
        {2.0f, {2}},
        {4.99f, {4}},
        {5.0f, {}},  // an empty place
        {6.0f, {}},  // past the bank
        {0.0f, {}},
        {0.49f, {1}},  // -0.51 cut towards zero: place 0
        {-1.0f, {}},
        {-0.5f, {}},
        {65537.0f, {}},
        {1e12f, {}},
        {std::numeric_limits<float>::quiet_NaN(), {}},
        {std::numeric_limits<float>::infinity(), {}},
    };
    for (const auto& row : rows) {
        forget_presses();
        command(kvn_editor::add_index, row.number);
        EXPECT_EQ(pressed("Add"), row.pressed) << row.number;
        EXPECT_EQ(pressed("Flipflop"), std::vector<int>{}) << row.number;
    }
    EXPECT_EQ(show->preloads.get_place_count(), filled_places + 1) << "commands create no place";
    EXPECT_EQ(log.texts(wxLOG_Error), std::vector<std::string>{});
}

TEST_F(EditorCommand, AControlThePreloadLacksIsReportedAndNothingIsPressed) {
    command(kvn_editor::swap_index, 2.0f);
    EXPECT_EQ(errors(unresolved), 1u);
    command(7, 2.0f);  // no receiver's index: no control name
    EXPECT_EQ(errors(unresolved), 2u);
    for (const char* name : {"Add", "Flipflop", "trigger", "layernumber"}) {
        EXPECT_EQ(pressed(name), std::vector<int>{}) << name;
    }
    // A command for no preload reports nothing.
    command(kvn_editor::swap_index, 6.0f);
    EXPECT_EQ(errors(unresolved), 2u);
}

}  // namespace
