// Play, pause and play/pause buttons: what releases and values do to the
// toggle state and the value, and what the owner hears, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_transport_test_support.h"

namespace {

using kvn_test::make_transport;
using kvn_test::transport_owner;
using note = transport_owner::heard_note;

// A step of a case: a mouse event of that kind, or setValue with v.
struct step {
    // Decides how v is read: as a mouse event kind, stored as a float and cast back to int when
    // the step runs, or as the value for setValue.
    enum { mouse, set } what;
    float v;
};
constexpr step release{step::mouse, static_cast<float>(kvn_mouse_kind::release)};
constexpr step press{step::mouse, static_cast<float>(kvn_mouse_kind::press)};
constexpr step set(float v) { return {step::set, v}; }

struct rule_case {
    std::string name;
    kvn_test::transport_maker make;
    std::vector<step> steps;
    // The expected state, value and notifications after all the steps, not after each one.
    bool toggled;
    float value;
    std::vector<note> heard;
};

// For a button that cannot toggle, the test is marked as failed and false is returned, so the null
// pointer is not followed.
bool toggled_of(kvn_button& button) {
    auto* toggleable = dynamic_cast<kvn_toggleable_playbutton_base*>(&button);
    EXPECT_NE(toggleable, nullptr);
    return toggleable && toggleable->is_toggled();
}

class TransportRules : public kvn_test::registry_test {};

TEST_F(TransportRules, ReleasesAndValuesFlipTheStateAndTellTheOwner) {
    // The makers are shared by many cases, but each call builds a new button, so no case sees the
    // state left by another.
    const auto play = make_transport<kvn_playbutton>();
    const auto pause = make_transport<kvn_pausebutton>();
    const auto play_pause = make_transport<kvn_playpausebutton>();
    // New buttons are toggled. The play button flips on a value near 0 and drops others unheard;
    // the other two flip on 1 and keep other values, clamped. setValue reports kind 1 for a value
    // of 0 and kind 0 otherwise, while a press reports 0 and a release 1. In the last case the
    // release turns toggled to false, then setValue(1) turns it back to true, and the owner hears
    // (0, 1) and then (1, 0).
    const std::vector<rule_case> cases = {
        {"new play button", play, {}, true, 0.0f, {}},
        {"play: a release flips", play, {release}, false, 0.0f, {{0.0f, 1.0f}}},
        {"play: a press alone does not", play, {press}, true, 0.0f, {{0.0f, 0.0f}}},
        {"play: press and release", play, {press, release}, false, 0.0f, {{0.0f, 0.0f}, {0.0f, 1.0f}}},
        {"play: 0.5 is ignored", play, {set(0.5f)}, true, 0.0f, {}},
        {"play: 1 is ignored", play, {set(1.0f)}, true, 0.0f, {}},
        {"play: 0 flips and tells", play, {set(0.0f)}, false, 0.0f, {{0.0f, 1.0f}}},
        {"play: 0 twice flips back", play, {set(0.0f), set(0.0f)}, true, 0.0f, {{0.0f, 1.0f}, {0.0f, 1.0f}}},
        {"play: a tiny value counts as 0", play, {set(1e-9f)}, false, 0.0f, {{0.0f, 1.0f}}},
        {"pause: 1 twice flips twice", pause, {set(1.0f), set(1.0f)}, true, 1.0f, {{1.0f, 0.0f}, {1.0f, 0.0f}}},
        {"pause: 1 flips", pause, {set(1.0f)}, false, 1.0f, {{1.0f, 0.0f}}},
        {"pause: 2 is clamped to 1 and flips", pause, {set(2.0f)}, false, 1.0f, {{1.0f, 0.0f}}},
        {"pause: 0.5 is kept, no flip", pause, {set(0.5f)}, true, 0.5f, {{0.5f, 0.0f}}},
        {"pause: 0 is kept, no flip", pause, {set(0.0f)}, true, 0.0f, {{0.0f, 1.0f}}},
        {"pause: a release flips", pause, {set(1.0f), release}, true, 1.0f, {{1.0f, 0.0f}, {1.0f, 1.0f}}},
        {"play/pause: the pause rule for values", play_pause, {set(1.0f)}, false, 1.0f, {{1.0f, 0.0f}}},
        {"play/pause: 0 does not flip", play_pause, {set(0.0f)}, true, 0.0f, {{0.0f, 1.0f}}},
        {"play/pause: one state for releases and values",
         play_pause,
         {release, set(1.0f)},
         true,
         1.0f,
         {{0.0f, 1.0f}, {1.0f, 0.0f}}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        transport_owner owner;
        auto button = c.make();
        // The target has to be set before the first step, or its notification would be missed. The
        // owner is declared before the button and so outlives it.
        button->set_target(owner.self(), transport_owner::index);
        for (const step& s : c.steps) {
            if (s.what == step::set) {
                button->setValue(s.v);
            } else {
                kvn_test::mouse_on(*button, static_cast<int>(s.v));
            }
        }
        EXPECT_EQ(toggled_of(*button), c.toggled);
        EXPECT_FLOAT_EQ(button->get_value(), c.value);
        // The whole list is compared, so an extra, missing or misplaced notification fails the
        // case even when the final state is right.
        EXPECT_EQ(owner.heard, c.heard);
        EXPECT_EQ(button->get_type_id(), kvn_widget_kind::button);
    }
}

TEST_F(TransportRules, StepAndArrowButtonsActAsPlainButtons) {
    const std::vector<kvn_test::transport_maker> makers = {
        make_transport<kvn_stepfirstbutton>(), make_transport<kvn_stepprevbutton>(),
        make_transport<kvn_stepnextbutton>(), make_transport<kvn_skiptonextbutton>(),
        make_transport<kvn_arrowbutton>()};
    for (const auto& make : makers) {
        transport_owner owner;
        auto button = make();
        button->set_target(owner.self(), transport_owner::index);
        // 0.5 shows that these kinds keep a value between 0 and 1, and that the release after it
        // reports that value without changing it.
        button->setValue(0.5f);
        kvn_test::mouse_on(*button, kvn_mouse_kind::release);
        EXPECT_FLOAT_EQ(button->get_value(), 0.5f);
        // The value set comes first with kind 0, then the release with kind 1.
        EXPECT_EQ(owner.heard, (std::vector<note>{{0.5f, 0.0f}, {0.5f, 1.0f}}));
        EXPECT_EQ(button->get_type_id(), kvn_widget_kind::button);
    }
}

}  // namespace
