// The "Number Settings" dialog of the integer control, answered through the
// modal dialog seam as a user would: what it shows for plain numbers, pools
// and times, and what each ending does to the control.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/sliders/kvn_dialog_intcontrol.h"
#include "widgetkinds/sliders/kvn_intcontrol_fixture.h"
#include "widgetkinds/sliders/kvn_show_intcontrol_settings.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

using kvn_test::placed_intcontrol;

// Answers the program's own dialogs with a function in place of a user,
// installed in the application context for its life; any other dialog
// fails the test.
class number_settings_answerer : public kvn_modal_dialogs {
public:
    using answer_function = std::function<int(kvn_dialog_intcontrol&)>;

    // The answer runs while the dialog object is still alive and its return value becomes the
    // modal result, so one function can check the fields, fill them and choose the ending.
    explicit number_settings_answerer(answer_function answer) : answer_(std::move(answer)) {}
    // Copying is barred because installed_ registers this very object; a copy would hold a
    // registration of its own.
    number_settings_answerer(const number_settings_answerer&) = delete;
    number_settings_answerer& operator=(const number_settings_answerer&) = delete;

    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request&) override {
        // ADD_FAILURE marks the test failed without stopping it, so an empty answer still has to
        // go back to the caller.
        ADD_FAILURE() << "a file dialog";
        return {};
    }
    int show_message_box(wxWindow*, const wxString& message, const wxString&, long, const wxPoint&) override {
        ADD_FAILURE() << "a message box: " << message;
        return wxID_CANCEL;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString& message, const wxString&, const wxString&,
                                            long) override {
        ADD_FAILURE() << "a text entry: " << message;
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog& dialog) override {
        // The program's own message box arrives through this same call. It is passed on to
        // show_message_box, which fails the test, and it is not counted in shown.
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        // The count, title and parent are noted before the type check, so a wrong dialog leaves
        // its traces too.
        ++shown;
        title = dialog.GetTitle();
        parent = dialog.GetParent();
        auto* settings = dynamic_cast<kvn_dialog_intcontrol*>(&dialog);
        if (!settings) {
            ADD_FAILURE() << "not the number settings";
            return wxID_CANCEL;
        }
        return answer_(*settings);
    }

    int shown = 0;
    wxString title;
    wxWindow* parent = nullptr;

private:
    answer_function answer_;
    // Declared after answer_, so the function is in place before this object is installed, and the
    // installation ends before the function is destroyed.
    kvn_scoped_install<kvn_modal_dialogs> installed_{*this};
};

// The user picks an entry of a choice (the toolkit's event included).
void choose(wxChoice* choice, int selection) {
    // In wxWidgets SetSelection sends no event, so the dialog would not notice the new entry. The
    // event a user would cause is therefore built by hand.
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(selection);
    // The handlers run inside this call, so the enabled state of the fields can be checked as soon
    // as choose returns.
    choice->ProcessWindowEvent(event);
}

class IntControlDialog : public kvn_test::intcontrol_test {
protected:
    // The dialog is opened, answered and closed within this call, so the tests can look at the
    // control right after it. The answerer must be installed beforehand, or the fixture's
    // cancelling dialogs reply instead.
    void double_click() { control->handle_mouseevent({10, 10, kvn_mouse_kind::double_click, 0}); }
};

TEST_F(IntControlDialog, CancellingChangesNothing) {
    control->set_value(30);
    owner->heard.clear();
    number_settings_answerer user([](kvn_dialog_intcontrol& d) {
        // An edit is made on purpose before cancelling: 77 must be dropped and the control must
        // stay at 30.
        d.number_field->SetValue(77);
        return static_cast<int>(wxID_CANCEL);
    });
    double_click();
    EXPECT_EQ(user.shown, 1);
    EXPECT_EQ(user.title, "Number Settings");
    EXPECT_EQ(user.parent, get_main_frame());
    EXPECT_EQ(control->get_int_value(), 30);
    EXPECT_EQ(control->get_text(), " 30");
    EXPECT_EQ(kinds(), std::vector<float>{kvn_mouse_kind::double_click}) << "only the raw mouse kind";
}

// A row sets up a fresh control, lets the user function check and answer the dialog, then compares
// the number, the label and the pool text. A label without a caption starts with the space that
// would separate the two, hence " 42".
TEST_F(IntControlDialog, EachEndingShowsTheControlsStateAndTakesTheAnswer) {
    struct ending_case {
        const char* what;
        int type;
        std::function<void(placed_intcontrol&)> setup;
        // Checks what the dialog shows and answers as the user.
        std::function<int(kvn_dialog_intcontrol&)> user;
        int number;
        const char* label;
        const char* pool_text;
    };
    const std::vector<ending_case> cases = {
        {"a plain number", kvn_intcontrol::type_plain, [](placed_intcontrol& c) { c.set_value(30); },
         [](kvn_dialog_intcontrol& d) {
             // A plain control cannot become a pool, so the type choice is locked and just the
             // number field accepts input. The limits 0 and 100 are those of a fresh control.
             EXPECT_FALSE(d.type_choice->IsEnabled()) << "no pools offered";
             EXPECT_TRUE(d.number_field->IsEnabled());
             EXPECT_FALSE(d.pool_field->IsEnabled());
             EXPECT_FALSE(d.time_field->IsEnabled());
             EXPECT_EQ(d.number_field->GetValue(), 30);
             EXPECT_EQ(d.number_field->GetMin(), 0);
             EXPECT_EQ(d.number_field->GetMax(), 100);
             d.number_field->SetValue(42);
             return static_cast<int>(wxID_OK);
         },
         42, " 42", "42"},
        {"a pool chosen", kvn_intcontrol::type_pool, [](placed_intcontrol& c) { c.set_value(30); },
         [](kvn_dialog_intcontrol& d) {
             EXPECT_TRUE(d.type_choice->IsEnabled());
             EXPECT_FALSE(d.is_pool_selected());
             // Switching the type moves the enabled state from the number field to the pool field.
             // The accepted text replaces the old 30 by 7 and appears in brackets behind the
             // number.
             choose(d.type_choice, kvn_dialog_intcontrol::type_pool);
             EXPECT_TRUE(d.pool_field->IsEnabled());
             EXPECT_FALSE(d.number_field->IsEnabled());
             d.pool_field->SetValue("7-7,2x7");
             return static_cast<int>(wxID_OK);
         },
         7, "7 (7-7,2x7)", "7-7,2x7"},
        {"a pool left for a number", kvn_intcontrol::type_pool,
         [](placed_intcontrol& c) {
             c.set_pool_text("12-13");
             // The value 2 differs from the 12 that opens the pool text, so the dialog check below
             // can tell which of them the number field shows.
             c.set_value(2);
         },
         [](kvn_dialog_intcontrol& d) {
             EXPECT_TRUE(d.is_pool_selected());
             EXPECT_EQ(d.pool_field->GetValue(), "12-13");
             EXPECT_TRUE(d.pool_field->IsEnabled());
             EXPECT_EQ(d.number_field->GetValue(), 12) << "the number the pool text begins with";
             // Going back to a number also replaces the pool text: after OK it reads "9", and the
             // label loses its brackets although the control's type is still a pool.
             choose(d.type_choice, kvn_dialog_intcontrol::type_number);
             EXPECT_TRUE(d.number_field->IsEnabled());
             EXPECT_FALSE(d.pool_field->IsEnabled());
             d.number_field->SetValue(9);
             return static_cast<int>(wxID_OK);
         },
         9, " 9", "9"},
        {"a pool without candidates", kvn_intcontrol::type_pool, [](placed_intcontrol& c) { c.set_range(10, 20, 1); },
         [](kvn_dialog_intcontrol& d) {
             // The text "x" offers no number to take. set_range has already lifted the fresh 0 to
             // 10, so the expected 10 is both the control's number and its minimum.
             choose(d.type_choice, kvn_dialog_intcontrol::type_pool);
             d.pool_field->SetValue("x");
             return static_cast<int>(wxID_OK);
         },
         10, "10 (x)", "x"},
        {"a time in another format", kvn_intcontrol::type_time,
         [](placed_intcontrol& c) {
             // The range is widened first because a fresh control ends at 100, far below 1500.
             c.set_range(0, 100000, 1);
             c.set_value(1500);
         },
         [](kvn_dialog_intcontrol& d) {
             EXPECT_TRUE(d.time_flag);
             EXPECT_EQ(d.time_field->GetValue(), "1500");
             EXPECT_TRUE(d.time_field->IsEnabled());
             EXPECT_TRUE(d.format_choice->IsEnabled());
             EXPECT_FALSE(d.number_field->IsEnabled());
             EXPECT_EQ(d.format_choice->GetSelection(), 0);
             // The text is typed while format 0 is selected and the format changes afterwards. The
             // 2.5 seconds are stored as 2500 milliseconds, and the label then follows format 1: "
             // 2s 500ms".
             d.time_field->SetValue("2.5 s");
             choose(d.format_choice, 1);
             return static_cast<int>(wxID_OK);
         },
         2500, " 2s 500ms", "2500"},
    };
    for (const ending_case& c : cases) {
        SCOPED_TRACE(c.what);
        remake(c.type);
        c.setup(*control);
        // Cleared after the setup, so that what is heard comes from the double click and the
        // dialog alone.
        owner->heard.clear();
        number_settings_answerer user(c.user);
        double_click();
        EXPECT_EQ(user.shown, 1);
        EXPECT_EQ(control->get_int_value(), c.number);
        EXPECT_EQ(control->get_text(), wxString::FromUTF8(c.label));
        EXPECT_EQ(control->get_pool_text(), wxString::FromUTF8(c.pool_text));
        // Fatal on purpose: back() on an empty vector is undefined. The raw double click is heard
        // as well, so only the last kind is compared.
        ASSERT_FALSE(owner->heard.empty());
        EXPECT_FLOAT_EQ(owner->heard.back().kind, kvn_intcontrol::kind_changed);
    }
}

TEST_F(IntControlDialog, TheTimeFormatStaysForTheNextDialog) {
    remake(kvn_intcontrol::type_time);
    control->set_range(0, 100000, 1);
    control->set_value(1500);
    // This answerer outlives its dialog; the one installed later takes over, and the two are
    // removed in reverse order at the end of the test.
    number_settings_answerer to_standard_time([](kvn_dialog_intcontrol& d) {
        choose(d.format_choice, 1);
        return static_cast<int>(wxID_OK);
    });
    double_click();
    // Choosing another format changes how the number is written, not the number.
    EXPECT_EQ(control->get_int_value(), 1500);
    number_settings_answerer look([](kvn_dialog_intcontrol& d) {
        EXPECT_EQ(d.format_choice->GetSelection(), 1);
        // The same 1500 written in format 1: one second and the remaining 500 milliseconds.
        EXPECT_EQ(d.time_field->GetValue(), "1s 500ms");
        return static_cast<int>(wxID_CANCEL);
    });
    double_click();
    // Without this count the checks inside the function could be skipped unnoticed if no second
    // dialog opened.
    EXPECT_EQ(look.shown, 1);
}

}  // namespace
