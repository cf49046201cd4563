// The program's own message box as the user meets it: its buttons, default
// button, title and answers by style, with message boxes on and off; where it
// opens and what it stores.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

class MessageBoxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        bind_report_settings(*config);
    }
    void TearDown() override {
        // The first test switches message boxes off in each round. They are switched on again
        // while the settings are still bound, so the order of these two lines matters.
        config->set(kvn_settings::stability_open_error_message_boxes, true);
        unbind_report_settings(*config);
    }
    void store_position(int x, int y) {
        config->set_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posx.key, x);
        config->set_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posy.key, y);
    }
    // A missing key reads as -1, which differs from every coordinate the tests expect, so a place
    // that was never stored can't pass for a stored one.
    wxPoint stored_position() {
        return {config->get_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posx.key, -1),
                config->get_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posy.key, -1)};
    }
    // Shows the box for real and lets the user act on it once it is open.
    int show_and(kvn_messagebox& box, std::function<void(kvn_messagebox_dialog&)> user) {
        // The action has to be registered first, because ShowModal() does not return until
        // something ends the dialog.
        kvn_test::when_shown_modally<kvn_messagebox_dialog>(std::move(user));
        return box.ShowModal();
    }

    // Members are built from top to bottom and destroyed in reverse, so the temporary home is in
    // place before the configuration is made and outlives it.
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_toolkit_dialogs dialogs;
};

// Sends the click to the button's own handler. Command events travel up to the parent windows, so
// the dialog receives it as it would a real click.
void press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(MessageBoxWindow, ButtonsDefaultsAndAnswersFollowTheStyle) {
    // One style and all that must follow from it. The two answers are kept apart because a box
    // that is shown and one that is suppressed can answer differently for the same style.
    struct row {
        const char* what;
        long style;
        const char* first_label;
        bool no_shown;
        bool cancel_shown;
        int default_id;
        int default_answer;     // shown, the default button pressed
        int unattended_answer;  // message boxes off
    };
    // Plain wxOK gives a single "Ok" button, which answers wxID_YES when pressed but wxID_OK
    // unattended. Adding wxCENTRE is enough to turn the box into "Yes" and "No". In the last row
    // the default button answers wxID_CANCEL while the unattended answer is wxID_YES, so the
    // latter does not simply follow the default button. Callers that test for one particular id
    // depend on these differences.
    const row rows[] = {
        {"plain OK", wxOK, "Ok", false, false, kvn_messagebox_dialog::yes_id, wxID_YES, wxID_OK},
        {"OK and centred", wxOK | wxCENTRE, "Yes", true, false, kvn_messagebox_dialog::yes_id, wxID_YES, wxID_YES},
        {"No as the default", wxYES_NO | wxNO_DEFAULT, "Yes", true, false, kvn_messagebox_dialog::no_id, wxID_NO,
         wxID_NO},
        {"Cancel as the default", wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION | wxSTAY_ON_TOP | wxCENTRE,
         "Yes", true, true, wxID_CANCEL, wxID_CANCEL, wxID_YES},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Needed in every round, because the previous one ended with message boxes switched off
        // and this box would then not open.
        config->set(kvn_settings::stability_open_error_message_boxes, true);
        kvn_messagebox box(dialogs, *config, nullptr, "Really?", "Question", r.style);
        kvn_messagebox_dialog& window = box.window();
        EXPECT_EQ(window.GetTitle(), "Kovanta: Question");
        EXPECT_EQ(window.yes_button()->GetLabelText(), r.first_label);
        EXPECT_TRUE(window.yes_button()->IsShown());
        EXPECT_EQ(window.no_button()->IsShown(), r.no_shown);
        EXPECT_EQ(window.cancel_button()->IsShown(), r.cancel_shown);
        ASSERT_NE(window.GetDefaultItem(), nullptr);
        EXPECT_EQ(window.GetDefaultItem()->GetId(), r.default_id);
        // The last row asks for wxSTAY_ON_TOP, so this shows that the flag is not passed on to the
        // window.
        EXPECT_FALSE(window.HasFlag(wxSTAY_ON_TOP));

        // Pressing whatever button is the default is what the Enter key would do, so this checks
        // the default button and its answer in one go.
        const int answer =
            show_and(box, [](kvn_messagebox_dialog& shown) { press(static_cast<wxButton*>(shown.GetDefaultItem())); });
        EXPECT_EQ(answer, r.default_answer);

        config->set(kvn_settings::stability_open_error_message_boxes, false);
        // A separate recorder instead of the real toolkit: its empty list shows that the answer
        // came without any box being asked for.
        kvn_test::answering_dialogs never_asked;
        kvn_messagebox silent(never_asked, *config, nullptr, "Really?", "Question", r.style);
        EXPECT_EQ(silent.ShowModal(), r.unattended_answer);
        EXPECT_TRUE(never_asked.boxes().empty());
    }
}

TEST_F(MessageBoxWindow, TheOtherButtonsAndTheCloseBoxAnswer) {
    kvn_messagebox no_box(dialogs, *config, nullptr, "Delete?", "", wxYES_NO | wxCANCEL);
    // An empty caption still leaves the prefix with its colon and trailing space.
    EXPECT_EQ(no_box.window().GetTitle(), "Kovanta: ");
    EXPECT_EQ(show_and(no_box, [](kvn_messagebox_dialog& shown) { press(shown.no_button()); }), wxID_NO);

    kvn_messagebox yes_box(dialogs, *config, nullptr, "Delete?", "Delete", wxYES_NO | wxCANCEL);
    EXPECT_EQ(show_and(yes_box, [](kvn_messagebox_dialog& shown) { press(shown.yes_button()); }), wxID_YES);

    kvn_messagebox cancel_box(dialogs, *config, nullptr, "Delete?", "Delete", wxYES_NO | wxCANCEL);
    EXPECT_EQ(show_and(cancel_box, [](kvn_messagebox_dialog& shown) { press(shown.cancel_button()); }), wxID_CANCEL);

    // A Yes/No box without Cancel closed through its frame: a refusal.
    kvn_messagebox closed(dialogs, *config, nullptr, "Delete?", "Delete", wxYES_NO);
    // The box has no Cancel button, yet closing it answers wxID_CANCEL. A caller that asks a
    // Yes/No question must therefore expect a third answer.
    EXPECT_EQ(show_and(closed, [](kvn_messagebox_dialog& shown) { shown.Close(); }), wxID_CANCEL);
}

TEST_F(MessageBoxWindow, OpensWhereTheLastOneWasLeft) {
    store_position(240, 160);
    {
        // The inner block ends the life of the first box before the stored place is read. The box
        // is never shown, so the place must be saved without a modal run.
        kvn_messagebox first(dialogs, *config, nullptr, "One", "One", wxOK);
        EXPECT_EQ(first.window().GetPosition(), wxPoint(240, 160));
        first.window().Move(400, 300);  // the user drags it, then it goes unshown
    }
    EXPECT_EQ(stored_position(), wxPoint(400, 300));
    kvn_messagebox second(dialogs, *config, nullptr, "Two", "Two", wxOK);
    EXPECT_EQ(second.window().GetPosition(), wxPoint(400, 300));
}

TEST_F(MessageBoxWindow, APlaceOffEveryDisplayOpensOnThePrimaryDisplaysCentre) {
    // Off to the left and far below, so neither coordinate can be used as it stands.
    store_position(-9000, 12000);
    kvn_messagebox box(dialogs, *config, nullptr, "Where am I?", "Lost", wxOK);
    const wxRect display = wxDisplay(0u).GetGeometry();
    const wxRect placed = box.window().GetRect();
    // The whole rectangle must lie on the display, not just its corner, so that every button can
    // be reached.
    EXPECT_TRUE(display.Contains(placed)) << placed.x << "," << placed.y;
    // Halving whole pixels can lose one: a width of 301 gives 150. One pixel of difference is
    // therefore allowed.
    EXPECT_NEAR(placed.x + placed.width / 2, display.x + display.width / 2, 1);
    EXPECT_NEAR(placed.y + placed.height / 2, display.y + display.height / 2, 1);
}

TEST_F(MessageBoxWindow, AVeryLongLineMakesAWideBoxOfOneLine) {
    // 400 letters without a blank, so there is no word boundary at which the text could be
    // wrapped.
    const wxString line(wxUniChar('w'), 400);
    kvn_messagebox box(dialogs, *config, nullptr, line, "Long", wxOK);
    wxStaticText* text = nullptr;
    for (wxWindow* child : box.window().GetChildren())
        if (auto* found = dynamic_cast<wxStaticText*>(child)) text = found;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), line);
    // As wide as the text with its borders, as far as the display allows.
    const int wanted = text->GetTextExtent(line).x + 40;
    EXPECT_GE(box.window().GetClientSize().x, std::min(wanted, wxDisplay(0u).GetGeometry().width));
    // Less than two character heights means that the label was laid out as a single line.
    EXPECT_LT(text->GetSize().y, 2 * text->GetCharHeight());
}

}  // namespace
