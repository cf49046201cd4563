// The slider's key receiver: arrow characters step the value for an owner
// that hands the slider the keys; every key event is consumed and none
// tells the target of a step.
#include <gtest/gtest.h>

#include <wx/event.h>

#include <vector>

#include "widgetkinds/sliders/kvn_sliders_fixture.h"

namespace {

// Sends hand-made wx key events straight to a slider's key receiver and checks the result, the
// value and what the owner heard. A new slider is made for each row of the table, and the owner's
// list is emptied after that, so the counts cover the one key alone.
class SliderKeys : public kvn_test::slider_test {};

// The wx event has just two types here: a character becomes wxEVT_CHAR and any other kind
// wxEVT_KEY_DOWN. A key-up row therefore differs from a key-down row only in the kind handed on
// beside the event.
kvn_wxkeyevent slider_key(int code, bool shift, std::int32_t kind) {
    wxKeyEvent event(kind == kvn_wxkeyevent::character ? wxEVT_CHAR : wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    return kvn_wxkeyevent(event, kind);
}

TEST_F(SliderKeys, ArrowCharactersStepTheValueAndEveryKeyIsConsumed) {
    struct key_case {
        const char* what;
        int code;
        bool shift;
        std::int32_t kind;
        float start;
        float value;
    };
    constexpr std::int32_t character = kvn_wxkeyevent::character;
    const std::vector<key_case> cases = {
        {"Left lowers", WXK_LEFT, false, character, 0.5f, 0.49f},
        {"Down lowers", WXK_DOWN, false, character, 0.5f, 0.49f},
        {"Up raises", WXK_UP, false, character, 0.5f, 0.51f},
        {"Right with Shift raises by a tenth", WXK_RIGHT, true, character, 0.5f, 0.6f},
        {"Down with Shift lowers by a tenth", WXK_DOWN, true, character, 0.5f, 0.4f},
        {"Up at the top stays", WXK_UP, true, character, 1.0f, 1.0f},
        {"Left at the bottom stays", WXK_LEFT, false, character, 0.0f, 0.0f},
        {"another character", 'a', false, character, 0.5f, 0.5f},
        {"an arrow's key-down", WXK_UP, false, kvn_wxkeyevent::key_down, 0.5f, 0.5f},
        {"an arrow's key-up", WXK_UP, false, kvn_wxkeyevent::key_up, 0.5f, 0.5f},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_test::placed_slider& s = make(c.start);
        owner->heard.clear();
        EXPECT_EQ(static_cast<kvn_slider::key_receiver&>(s).handle_event(slider_key(c.code, c.shift, c.kind)),
                  t_eventreceiver_event_result::event_consumed);
        EXPECT_NEAR(s.get_value(), c.value, 1e-6);
        EXPECT_EQ(heard(0, kvn_slider::kind_wheel_step), 0) << "a key step is no wheel step";
        // An arrow at the end of the range still counts as a step: Shift+Up at 1.0 leaves 1.0, yet
        // one value-set is expected. The condition knows 'a' as the only character that is no
        // arrow, so a new row with another such key must extend it.
        const bool stepped = c.kind == character && c.code != 'a';
        EXPECT_EQ(heard(0, kvn_slider::kind_value_set), stepped ? 1 : 0) << "only the value set itself is heard";
    }
}

}  // namespace
