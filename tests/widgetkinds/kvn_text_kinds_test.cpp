// The editable, file-name and forwarding text buttons: what their dialogs
// are asked and answer, the text, and what the target hears, in order.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/defs.h>
#include <wx/filedlg.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "kvn_skinbuttons_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgetkinds/buttons/kvn_editabletextbutton.h"
#include "widgetkinds/buttons/kvn_filenamebutton.h"
#include "widgetkinds/buttons/kvn_internalindexforwarding_textbutton.h"
#include "widgets/events/kvn_io_event.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::heard_list;
namespace mouse = kvn_mouse_kind;

// Sends mouse events and values straight to three kinds of text button and compares the resulting
// text and notifications with tables of cases. The dialogs are replaced by a fake that is given
// its answer beforehand and records what it was asked, so no window waits for a user. A
// notification_log stands in as the target; it is emptied after the button is set up and before
// the event, so the lists hold just what the event caused. Their order is part of each check.
const t_widget_mouse_event double_click{5, 5, mouse::double_click, 0};
const t_widget_mouse_event hover{5, 5, mouse::hover, -1};

// Members are built from top to bottom and destroyed in reverse. The home directory is therefore
// there before the configuration, and dialogs_installed, which refers to dialogs, is built after
// it and gone before it.
class TextKinds : public kvn_test::with_main_frame<kvn_test::registry_test> {
protected:
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
};

TEST_F(TextKinds, AnEditableButtonAsksForItsTextOnADoubleClick) {
    kvn_test::notification_log owner;
    struct edit_case {
        const char* what;
        // No value means the dialog was cancelled, while an empty string is an answer. The two
        // must stay apart: cancelling keeps "Cue 1", an empty answer clears the text.
        std::optional<wxString> entered;
        wxString text;
        heard_list notifications;
    };
    // Kind 16 is heard in all three cases, cancelled or not; kind 17 follows it when text was
    // entered, even empty text.
    const edit_case cases[] = {
        {"cancelled", std::nullopt, wxS("Cue 1"), {{0, 16}}},
        {"entered", wxString(wxS("Intro")), wxS("Intro"), {{0, 16}, {0, 17}}},
        {"emptied", wxString(), wxString(), {{0, 16}, {0, 17}}},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_editabletextbutton button;
        button.set_text(wxS("Cue 1"));
        button.set_target(owner.self(), 6);
        owner.heard.clear();
        // The answer has to be in place before the event, because the button asks its dialog
        // inside handle_mouseevent.
        if (c.entered) {
            dialogs.enter_text(*c.entered);
        } else {
            dialogs.cancel_text_entry();
        }
        button.handle_mouseevent(double_click);
        EXPECT_EQ(button.get_text(), c.text);
        EXPECT_EQ(owner.values_and_kinds(), c.notifications) << "the double click itself is not passed on";
    }
    // A cancelled dialog is recorded too, so three cases leave three entries. The first belongs to
    // the cancelled case, where the button held "Cue 1"; the dialog thus starts with the current
    // text.
    ASSERT_EQ(dialogs.text_entries().size(), 3u);
    const auto& asked = dialogs.text_entries()[0];
    EXPECT_EQ(asked.parent, nullptr);
    EXPECT_EQ(asked.message, wxS("Change Text"));
    EXPECT_EQ(asked.caption, wxS("Enter text"));
    EXPECT_EQ(asked.value, wxS("Cue 1"));
    EXPECT_EQ(asked.style, wxOK | wxCANCEL | wxCENTRE);

    kvn_editabletextbutton renamed;
    renamed.set_dialog_texts(wxS("Rename file"), wxS("New name"));
    renamed.set_target(owner.self(), 6);
    owner.heard.clear();
    // Unlike the double click, the hover event is passed on to the target with its own kind.
    renamed.handle_mouseevent(hover);
    EXPECT_TRUE(renamed.is_hovered()) << "other events reach the text button";
    EXPECT_EQ(owner.values_and_kinds(), (heard_list{{0, mouse::hover}}));
    // What the dialog returns is not checked here, just the message and caption it was asked with,
    // in the order given to set_dialog_texts.
    renamed.handle_mouseevent(double_click);
    EXPECT_EQ(dialogs.text_entries().back().message, wxS("Rename file"));
    EXPECT_EQ(dialogs.text_entries().back().caption, wxS("New name"));
}

TEST_F(TextKinds, AFileNameButtonTakesTheChosenFileOrOffersToClearTheName) {
    kvn_test::notification_log owner;
    struct file_case {
        const char* what;
        std::optional<wxString> chosen;
        // Zero serves as the mark for no box, so such a case queues no answer and expects the
        // count of boxes to stay as it was.
        int box_answer;  // 0: no box expected
        bool boxes_on;
        wxString text;
        heard_list notifications;
    };
    // Kind 17 appears when the name was set or cleared and comes before the double click, so the
    // target hears the click with the new text already in place. Where the name stays, the double
    // click is heard alone. In contrast to the editable button, it is passed on in all four cases.
    const file_case cases[] = {
        {"a file chosen",
         wxString(wxS("/shows/intro.mov")),
         0,
         true,
         wxS("/shows/intro.mov"),
         {{0, 17}, {0, mouse::double_click}}},
        {"cancelled, then Yes", std::nullopt, wxID_YES, true, wxString(), {{0, 17}, {0, mouse::double_click}}},
        {"cancelled, then No", std::nullopt, wxID_NO, true, wxS("old.mov"), {{0, mouse::double_click}}},
        // Unattended, the box answers No: the name stays.
        {"cancelled, boxes off", std::nullopt, 0, false, wxS("old.mov"), {{0, mouse::double_click}}},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        bind_report_settings(*config);
        config->set(kvn_settings::stability_open_error_message_boxes, c.boxes_on);
        // The fake keeps its boxes across the cases, so the check works on the growth since this
        // point, not on the total.
        const std::size_t boxes_before = dialogs.boxes().size();
        kvn_filenamebutton button(wxS("*.mov"));
        button.set_text(wxS("old.mov"));
        button.set_target(owner.self(), 1);
        owner.heard.clear();
        if (c.chosen) {
            dialogs.choose(*c.chosen);
        } else {
            dialogs.cancel();
        }
        if (c.box_answer != 0) dialogs.answer_box(c.box_answer);
        button.handle_mouseevent(double_click);
        EXPECT_EQ(button.get_text(), c.text);
        EXPECT_EQ(owner.values_and_kinds(), c.notifications);
        ASSERT_EQ(dialogs.boxes().size(), boxes_before + (c.box_answer != 0 ? 1 : 0));
        if (c.box_answer != 0) {
            EXPECT_EQ(dialogs.boxes().back().message, wxS("Clear filename?"));
            EXPECT_EQ(dialogs.boxes().back().caption, wxS("Clear filename?"));
            EXPECT_TRUE(dialogs.boxes().back().style & wxYES_NO);
        }
    }
    ASSERT_FALSE(dialogs.requests().empty());
    const kvn_file_dialog_request& asked = dialogs.requests()[0];
    EXPECT_EQ(asked.message, wxS("Choose a file of type *.mov"));
    EXPECT_EQ(asked.wildcard, wxS("*.mov"));
    // The button held "old.mov" when it asked, yet the dialog is given neither a folder nor a file
    // to start from.
    EXPECT_TRUE(asked.default_dir.empty());
    EXPECT_TRUE(asked.default_file.empty());
    EXPECT_EQ(asked.style, wxFD_OPEN);
    EXPECT_EQ(dialogs.parents()[0], nullptr);

    kvn_filenamebutton button(wxS("*.mov"));
    button.set_wildcard(wxS("*.png;*.jpg"));
    // The message is built from the current wildcard, so changing the wildcard changes the message
    // as well.
    EXPECT_EQ(button.get_dialog_message(), wxS("Choose a file of type *.png;*.jpg"));
}

TEST_F(TextKinds, TheTextButtonKindsAreButtonsStoredAsButtons) {
    kvn_editabletextbutton editable;
    kvn_filenamebutton file_name(wxS("*.png"));
    kvn_internalindexforwarding_textbutton forwarding;
    // Calls go through the base class pointer, as code would make them that does not know the
    // exact kind.
    for (kvn_textbutton* button : {static_cast<kvn_textbutton*>(&editable), static_cast<kvn_textbutton*>(&file_name),
                                   static_cast<kvn_textbutton*>(&forwarding)}) {
        EXPECT_EQ(button->get_type_id(), kvn_widget_kind::button);
        TiXmlElement parent("Parent");
        button->store_xml(&parent);
        // Wrapped in std::string because comparing two char pointers would compare addresses, not
        // letters.
        EXPECT_EQ(std::string(parent.FirstChildElement()->Value()), "Button");
    }
}

TEST_F(TextKinds, TheForwardingButtonPassesItsSecondNumberOnInsteadOfTheValue) {
    kvn_test::notification_log owner;
    struct forward_case {
        const char* what;
        // A function per case lets setValue and value events share one loop and the same checks.
        std::function<void(kvn_internalindexforwarding_textbutton&)> apply;
        float value;
        float forwarded;
    };
    // The button's own value is limited to 1, but the number passed on is not: setValue(3) stores
    // 1 and forwards 3. For an event the two are separate from the start: 0.5 is stored and 7 is
    // forwarded.
    const forward_case cases[] = {
        {"setValue", [](auto& b) { b.setValue(0.25f); }, 0.25f, 0.25f},
        {"setValue above 1", [](auto& b) { b.setValue(3.0f); }, 1.0f, 3.0f},
        {"a value event",
         [](auto& b) {
             b.set_value_from(kvn_io_event{0.5f, 7.0f, 0, 0});
         },
         0.5f, 7.0f},
    };
    for (const forward_case& c : cases) {
        SCOPED_TRACE(c.what);
        kvn_internalindexforwarding_textbutton button;
        button.set_target(owner.self(), 9);
        owner.heard.clear();
        c.apply(button);
        EXPECT_FLOAT_EQ(button.get_value(), c.value);
        // Stops the case here if nothing was heard, since the lines below read the first entry.
        ASSERT_EQ(owner.heard.size(), 1u) << "no setValue notification of the button";
        EXPECT_FLOAT_EQ(owner.heard[0].id, 9.0f);
        EXPECT_FLOAT_EQ(owner.heard[0].value, c.forwarded);
        EXPECT_FLOAT_EQ(owner.heard[0].kind, 4.0f);
    }
}

}  // namespace
