// The spin control: texts after linking and without focus, the number and
// time steps of Up and Down, typing and editing keys, Enter with numbers
// and expressions, the commit notification, Tab between fields, the wheel,
// and caret placement by the mouse.
#include <gtest/gtest.h>

#include <wx/event.h>

#include <string>
#include <vector>

#include "support/kvn_test_locale.h"
#include "widgetkinds/kvn_spin_fixture.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

using kvn_test::open_spinctrl;
// Drives a spin control with keys, wheel and mouse, and compares its text, its caret, the scaled
// value of the slider linked to it and the notifications its owner heard. The usual order is to
// put a text and a caret in place with edit, empty the owner's list and press a key, so that only
// that key's notifications count. The slider keeps its value from one table row to the next, so
// the step tables set it afresh for each row. In time mode the slider's value is a count of
// frames, which the text shows as hours, minutes, seconds and frames.
constexpr float commit = kvn_spinctrl::kind_commit;

class SpinCtrl : public kvn_test::spin_test {};

// The conversion yields a temporary buffer; the copy keeps the characters valid after the return.
std::string spin_text(const kvn_spinctrl& s) { return std::string(s.get_text().utf8_str()); }

TEST_F(SpinCtrl, LinkingShowsTheLinkedValueAsNumberOrTimecode) {
    slider->set_scaled_value(25.0, false);
    spin->link_value(slider->self(), kvn_spinctrl::mode_number, 1.0f);
    EXPECT_EQ(spin_text(*spin), "25.000000");
    // The point is at index 2 of "25.000000", and 2 + 2 = 4 puts the caret behind the first
    // decimal.
    EXPECT_EQ(spin->get_cursor(), 4) << "two characters after the point";
    EXPECT_EQ(spin->get_visible_chars(), 8);
    EXPECT_EQ(std::string(spin->shown_text().utf8_str()), "25.00") << "without focus";
    // The slider moves without a new link_value, and the field shows the new number at once:
    // without focus the shown text follows the slider, not the text stored at linking.
    slider->set_scaled_value(3.14159, false);
    EXPECT_EQ(std::string(spin->shown_text().utf8_str()), "3.1416");
    spin->set_focus(true);
    spin->set_text("3.1", 1);
    EXPECT_EQ(std::string(spin->shown_text().utf8_str()), "3|.1") << "with focus, the caret";
    spin->set_focus(false);

    slider->set_range(0.0, 4096.0);  // whole frame counts stay exact
    slider->set_scaled_value(30.0, false);
    // At 40 ms a frame, 25 frames make a second, so 30 frames are one second and five frames:
    // "01:05" at the end.
    spin->link_value(slider->self(), kvn_spinctrl::mode_time, 40.0f);
    EXPECT_EQ(spin_text(*spin), "00:00:01:05");
    EXPECT_EQ(spin->get_visible_chars(), 15);
    EXPECT_EQ(spin->get_cursor(), 11);

    kvn_test::probe_widget panel(kvn_widget_kind::panel);
    // The link is refused, but the mode still changes: the slider's 30, a timecode until now, is
    // shown as a plain number.
    spin->link_value(panel.self(), kvn_spinctrl::mode_number, 2.0f);
    EXPECT_EQ(spin_text(*spin), "30.000000") << "a panel is not linked; the slider stays";
    // An empty pointer, unlike a widget of the wrong kind, does remove the link, and the text goes
    // with it.
    spin->link_value(kvn_wptr<kvn_widget>(), kvn_spinctrl::mode_number, 1.0f);
    EXPECT_EQ(spin_text(*spin), "");
    EXPECT_EQ(std::string(spin->shown_text().utf8_str()), "");
}

TEST_F(SpinCtrl, UpAndDownStepTheDigitLeftOfTheCaret) {
    struct step_case {
        int caret;
        int key;
        bool shift;
        double added;
        const char* text;
        int caret_after;
    };
    // The place left of the caret sets the step and Shift makes it ten times larger. In "12.345",
    // caret 1 stands behind the tens and adds 10, caret 3 behind the point adds 1, and caret 4
    // behind the tenths adds 0.1. When the number grows by a digit, as from 12.345 to 112.345, the
    // caret moves from 1 to 2 and so stays behind the same digit. Each result here fills seven
    // characters.
    const std::vector<step_case> cases = {
        {1, WXK_UP, false, 10.0, "22.3450", 1},   {3, WXK_UP, false, 1.0, "13.3450", 3},
        {4, WXK_UP, false, 0.1, "12.4450", 4},    {1, WXK_UP, true, 100.0, "112.345", 2},
        {3, WXK_UP, true, 10.0, "22.3450", 3},    {4, WXK_UP, true, 1.0, "13.3450", 4},
        {3, WXK_DOWN, false, -1.0, "11.3450", 3},
    };
    for (const step_case& c : cases) {
        slider->set_range(0.0, 1000.0);
        slider->set_scaled_value(12.345, false);
        edit("12.345", c.caret);
        owner->heard.clear();
        press(c.key, c.shift);
        const std::string what = "caret " + std::to_string(c.caret) + (c.shift ? " shift" : "");
        EXPECT_NEAR(slider->get_scaled_value(), 12.345 + c.added, 1e-3) << what;
        EXPECT_EQ(spin_text(*spin), c.text) << what;
        EXPECT_EQ(spin->get_cursor(), c.caret_after) << what;
        EXPECT_EQ(owner->kinds(), std::vector<float>{commit}) << what;
    }
}

// The carets, counted in "00:00:01:05": 11 is behind the frames and adds 1, and 8 behind the
// seconds adds 25, so 30 becomes 55. Caret 7 is between the two digits of the seconds and adds ten
// seconds, 250 frames, for 280. Caret 5 is behind the minutes and adds 60 × 25 = 1500.
TEST_F(SpinCtrl, TimeStepsFollowTheGroupLeftOfTheCaret) {
    struct time_case {
        int caret;
        double frames;
        const char* text;
        int caret_after;
    };
    // 40 ms frames: 25 frames a second.
    const std::vector<time_case> cases = {
        {11, 31.0, "00:00:01:06", 11},
        {8, 55.0, "00:00:02:05", 8},
        {7, 280.0, "00:00:11:05", 7},
        {5, 30.0 + 60 * 25, "00:01:01:05", 5},
    };
    for (const time_case& c : cases) {
        slider->set_range(0.0, 4096.0);  // whole frame counts stay exact
        slider->set_scaled_value(30.0, false);
        edit("00:00:01:05", c.caret, kvn_spinctrl::mode_time);
        press(WXK_UP);
        EXPECT_NEAR(slider->get_scaled_value(), c.frames, 1e-2) << "caret " << c.caret;
        EXPECT_EQ(spin_text(*spin), c.text) << "caret " << c.caret;
        EXPECT_EQ(spin->get_cursor(), c.caret_after) << "caret " << c.caret;
    }
    // Below zero: nothing.
    slider->set_scaled_value(0.0, false);
    edit("00:00:00:00", 11, kvn_spinctrl::mode_time);
    press(WXK_DOWN);
    EXPECT_EQ(spin_text(*spin), "00:00:00:00");
}

TEST_F(SpinCtrl, TypingKeepsTheTextANumber) {
    struct typing_case {
        const char* before;
        int caret;
        int key;
        bool shift;
        const char* after;
        int caret_after;
        bool commits;
    };
    // A point typed into an empty field gets a 0 before it, one after a lone minus does not, and a
    // second point is refused. The eighth character is refused as well. Backspace and Delete send
    // a commit even when there is nothing to remove, while typed characters and caret moves send
    // none.
    const std::vector<typing_case> cases = {
        {"", 0, 'a', false, "", 0, false},
        {"", 0, '.', false, "0.", 2, false},
        {"", 0, '-', false, "-", 1, false},
        {"-", 1, '.', false, "-.", 2, false},
        {"1.5", 3, '.', false, "1.5", 3, false},
        {"12", 2, WXK_NUMPAD5, false, "125", 3, false},
        {"12", 2, WXK_NUMPAD_DECIMAL, false, "12.", 3, false},
        {"12", 1, '7', false, "172", 2, false},
        {"1234567", 7, '8', false, "1234567", 7, false},
        {"12", 1, WXK_BACK, false, "2", 0, true},
        {"12", 0, WXK_BACK, false, "12", 0, true},
        {"12", 0, WXK_DELETE, false, "2", 0, true},
        {"12", 2, WXK_DELETE, false, "12", 2, true},
        {"12", 2, WXK_LEFT, false, "12", 1, false},
        {"12", 0, WXK_LEFT, false, "12", 0, false},
        {"12", 1, WXK_RIGHT, false, "12", 2, false},
        {"12", 2, WXK_RIGHT, false, "12", 2, false},
    };
    for (const typing_case& c : cases) {
        edit(c.before, c.caret);
        owner->heard.clear();
        press(c.key, c.shift);
        const std::string what = std::string("\"") + c.before + "\" key " + std::to_string(c.key);
        EXPECT_EQ(spin_text(*spin), c.after) << what;
        EXPECT_EQ(spin->get_cursor(), c.caret_after) << what;
        EXPECT_EQ(owner->kinds(), c.commits ? std::vector<float>{commit} : std::vector<float>{}) << what;
    }
    // In time mode every other character becomes ":", Shift+"." too.
    edit("00", 2, kvn_spinctrl::mode_time);
    press('a');
    EXPECT_EQ(spin_text(*spin), "00:");
    press('1');
    press('.', true);
    EXPECT_EQ(spin_text(*spin), "00:1:");
}

TEST_F(SpinCtrl, TypingReplacesTheSelection) {
    spin->place(kvn_rect(0.0f, 0.0f, 40.0f, 10.0f));  // 10 pixels a unit
    edit("12.5", 0);
    spin->handle_mouseevent(t_widget_mouse_event{0, 5, kvn_mouse_kind::double_click, 0});
    // The double click selects the whole text, from 0 to its length of 4, so the next key replaces
    // all of it.
    EXPECT_EQ(spin->get_selection_end(), 4);
    EXPECT_NEAR(spin->highlight_end(), 3.3f, 1e-5f) << "(3 × 9 + 6) pixels";
    press('7');
    EXPECT_EQ(spin_text(*spin), "7");
    EXPECT_EQ(spin->get_cursor(), 1);
    // The selection is empty again after the key; were it not, the next key would overwrite the 7.
    EXPECT_EQ(spin->get_selection_end(), spin->get_selection_anchor());
}

TEST_F(SpinCtrl, EnterSetsTheLinkedValueOrEvaluatesAnExpression) {
    slider->set_scaled_value(1.0, false);
    edit("42", 2);
    owner->heard.clear();
    press(WXK_RETURN);
    EXPECT_NEAR(slider->get_scaled_value(), 42.0, 1e-4);
    EXPECT_EQ(owner->kinds(), std::vector<float>{commit});

    // The expression is worked out as 2 × 3 + 4 = 10. The result replaces the text, and the caret
    // goes behind its last digit.
    edit("2*3+4", 5);
    owner->heard.clear();
    press(WXK_NUMPAD_ENTER);
    EXPECT_NEAR(slider->get_scaled_value(), 10.0, 1e-4);
    EXPECT_EQ(spin_text(*spin), "10");
    EXPECT_EQ(spin->get_cursor(), 2);
    EXPECT_EQ(owner->kinds(), std::vector<float>{commit});

    // None of these texts is a number. Enter then leaves the slider at the 10 from the step
    // before, keeps the text as typed and sends no commit.
    for (const char* rejected : {"-", "-.", ""}) {
        edit(rejected, 0);
        owner->heard.clear();
        press(WXK_RETURN);
        EXPECT_NEAR(slider->get_scaled_value(), 10.0, 1e-4) << rejected;
        EXPECT_EQ(spin_text(*spin), rejected);
        EXPECT_TRUE(owner->heard.empty()) << rejected;
    }

    // Nothing linked: no value anywhere changes.
    spin->link_value(kvn_wptr<kvn_widget>(), kvn_spinctrl::mode_number, 1.0f);
    // Without a link Up changes nothing either: the text stays "7", not just the slider's value.
    spin->set_text("7", 1);
    press(WXK_RETURN);
    press(WXK_UP);
    EXPECT_NEAR(slider->get_scaled_value(), 10.0, 1e-4);
    EXPECT_EQ(spin_text(*spin), "7");
}

TEST_F(SpinCtrl, TimeEnterSetsTheFrameCount) {
    slider->set_range(0.0, 4096.0);  // whole frame counts stay exact
    // Two seconds of 25 frames each make the 50 expected below.
    edit("00:00:02:00", 11, kvn_spinctrl::mode_time);
    owner->heard.clear();
    press(WXK_RETURN);
    EXPECT_NEAR(slider->get_scaled_value(), 50.0, 1e-2);
    EXPECT_EQ(owner->kinds(), std::vector<float>{commit});
}

// The fields are linked both ways, since Tab follows next_field and Shift+Tab previous_field. The
// third field has no next one, so Tab there has to go back through previous_field, past the
// second, to reach the first.
TEST_F(SpinCtrl, TabMovesAlongTheChainAndBackToItsFirstField) {
    open_spinctrl second;
    open_spinctrl third;
    spin->next_field = kvn_wptr<kvn_spinctrl>(&second);
    second.previous_field = kvn_wptr<kvn_spinctrl>(spin.get());
    second.next_field = kvn_wptr<kvn_spinctrl>(&third);
    third.previous_field = kvn_wptr<kvn_spinctrl>(&second);

    spin->set_focus(true);
    kvn_test::send_key(*spin, WXK_TAB);
    EXPECT_TRUE(second.has_focus());
    kvn_test::send_key(second, WXK_TAB);
    EXPECT_TRUE(third.has_focus());
    kvn_test::send_key(third, WXK_TAB);
    EXPECT_TRUE(spin->has_focus()) << "from the last field to the first";
    second.set_focus(true);
    kvn_test::send_key(second, WXK_TAB, true);
    EXPECT_TRUE(spin->has_focus()) << "Shift+Tab goes back";

    open_spinctrl alone;
    alone.set_focus(true);
    kvn_test::send_key(alone, WXK_TAB);
    EXPECT_FALSE(alone.has_focus()) << "a field without links gives focus up";
    spin->set_focus(false);
    second.set_focus(false);
    third.set_focus(false);
}

TEST_F(SpinCtrl, WheelStepsLikeUpAndDown) {
    slider->set_scaled_value(12.0, false);
    // Caret 3 is right behind the point, so each notch is a step of 1: 12 goes up to 13, then down
    // twice to 11.
    edit("12.0", 3);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    EXPECT_EQ(kvn_test::send_mouse(*spin, wheel), t_eventreceiver_event_result::event_consumed);
    EXPECT_NEAR(slider->get_scaled_value(), 13.0, 1e-4);
    wheel.m_wheelRotation = -120;
    kvn_test::send_mouse(*spin, wheel);
    kvn_test::send_mouse(*spin, wheel);
    EXPECT_NEAR(slider->get_scaled_value(), 11.0, 1e-4);
}

TEST_F(SpinCtrl, MouseOverTakesFocusAndPressesPlaceTheCaret) {
    edit("12.5", 4);
    spin->set_focus(false);
    // Hovering is enough to take the focus, without a press, and the leave event at the end gives
    // it up again.
    spin->handle_mouseevent(t_widget_mouse_event{5, 5, kvn_mouse_kind::hover, -1});
    EXPECT_TRUE(spin->has_focus());
    // Not drawn yet: no screen rectangle, the press changes nothing.
    spin->handle_mouseevent(t_widget_mouse_event{20, 5, kvn_mouse_kind::press, 0});
    // The caret is still where edit put it; x = 20 would have moved it to 2, as the same press
    // does once the control has a rectangle.
    EXPECT_EQ(spin->get_cursor(), 4);
    spin->handle_mouseevent(t_widget_mouse_event{20, 5, kvn_mouse_kind::double_click, 0});
    EXPECT_EQ(spin->get_selection_end(), 0);

    spin->place(kvn_rect(0.0f, 0.0f, 40.0f, 10.0f));
    // 9 pixels a digit, 3 another: x = 20 falls on the ".".
    spin->handle_mouseevent(t_widget_mouse_event{20, 5, kvn_mouse_kind::press, 0});
    EXPECT_EQ(spin->get_cursor(), 2);
    spin->handle_mouseevent(t_widget_mouse_event{0, 5, kvn_mouse_kind::press, 0});
    EXPECT_EQ(spin->get_cursor(), 0);
    // The pointer is far right of the box, which is 40 pixels wide. The caret stops at the end of
    // the text, and the highlight stops at 40 pixels, or 4 units.
    spin->handle_mouseevent(t_widget_mouse_event{200, 5, kvn_mouse_kind::drag, 0});
    EXPECT_EQ(spin->get_cursor(), 4);
    EXPECT_FLOAT_EQ(spin->highlight_end(), 4.0f) << "clamped to the box";
    spin->handle_mouseevent(t_widget_mouse_event{5, 5, kvn_mouse_kind::leave, -1});
    EXPECT_FALSE(spin->has_focus());
}

TEST_F(SpinCtrl, NumbersUseThePointUnderAGermanLocale) {
    const kvn_test::german_locale& german = kvn_test::german_locale::get();
    ASSERT_TRUE(german.ok()) << german.problem();
    const kvn_test::german_numbers_in_force german_numbers(german.folder());
    // Stops the test if numbers are not in German form; the checks below would otherwise pass
    // without having tried the comma.
    ASSERT_TRUE(german_numbers.ok()) << "the German locale is in force";

    slider->set_scaled_value(2.5, false);
    spin->link_value(slider->self(), kvn_spinctrl::mode_number, 1.0f);
    EXPECT_EQ(spin_text(*spin), "2.500000");
    EXPECT_EQ(std::string(spin->shown_text().utf8_str()), "2.5000");
    spin->set_focus(true);
    spin->set_text("", 0);
    for (const int key : {'1', '.', '5'}) press(key);
    EXPECT_EQ(spin_text(*spin), "1.5");
    // A reader that went by the locale would expect a comma, stop at the point and return 1.
    EXPECT_FLOAT_EQ(spin->get_value(), 1.5f);
    press(WXK_RETURN);
    EXPECT_NEAR(slider->get_scaled_value(), 1.5, 1e-5);
    // Expressions read and write the point as well: 1.5 / 2 must give "0.75", not "0,75".
    spin->set_text("1.5/2", 5);
    press(WXK_RETURN);
    EXPECT_EQ(spin_text(*spin), "0.75");
    EXPECT_NEAR(slider->get_scaled_value(), 0.75, 1e-5);
    spin->set_focus(false);
}

TEST_F(SpinCtrl, GetValueReadsTheNumberText) {
    edit("2.5", 0);
    EXPECT_FLOAT_EQ(spin->get_value(), 2.5f);
    spin->set_text("-", 0);
    // A lone minus is a text that typing passes through on the way to a number, so reading it has
    // to give 0.
    EXPECT_FLOAT_EQ(spin->get_value(), 0.0f);
    EXPECT_EQ(spin->get_type_id(), 21);
}

}  // namespace
