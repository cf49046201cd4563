// The External IO dialog as a whole and its IO map editor page, driven
// through its handlers without a modal loop: title and pages, the receiver
// chosen last, key delivery while it is open, Escape in the script field,
// edits reaching the receiver on page change and destruction, the "Type"
// rules, "Apply", presets and learning a DMX event.
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

#include "kvn_io_dialog_fixture.h"
#include "startup/kvn_label_lists.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;
using kvn_io_test::mapline;

// The base fixture supplies the receivers, the config store, the log and the owned dialog; the
// subclass adds nothing but the suite name these tests run under.
class IoDialog : public io_dialog_test {};

// A key receiver of the widgets that counts what reaches it.
class counting_key_receiver : public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    // Reports the key as not consumed, so counting a key does not claim it. The argument has no
    // name because only the number of calls matters.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent) override {
        ++seen;
        return t_eventreceiver_event_result::event_not_consumed;
    }
    int seen = 0;
};

// The index is not checked: type must be a valid position in io_action_names.
wxString type_name(int type) { return io_action_names[type]; }

// Runs the toolkit's events until done() holds, at most five seconds.
bool pump_until(const std::function<bool()>& done) {
    // A steady clock keeps the limit at five seconds even if the system time is set while waiting.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) {
        // Focus changes and other toolkit events only arrive when the event loop gets a turn; true
        // makes a nested call return quietly instead of raising an assertion. The short sleep
        // below keeps the wait from using a whole core.
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asks once more after the loop, so a condition that came true during the last sleep is not
    // reported as a timeout.
    return done();
}

// Plays the operator's choice in two steps: SetSelection changes the control but sends no event,
// so the event is built by hand and given to the dialog.
void choose_type(kvn_IOdialog& shown, int type) {
    shown.type_combo()->SetSelection(type);
    wxCommandEvent event(wxEVT_COMBOBOX, kvn_IOdialog::id_type);
    event.SetEventObject(shown.type_combo());
    shown.ProcessWindowEvent(event);
}

}  // namespace

TEST_F(IoDialog, ShowsItsOwnTitleThePagesInOrderAndTheReceiverChosenLast) {
    // The receiver gets its line before the dialog opens, because the rows checked below are those
    // present right after opening.
    load(*midi, {mapline(0, 7, "/kvn/render/opacity", 1)});
    kvn_IOdialog& shown = open_on(1);
    EXPECT_EQ(shown.GetTitle(), "Midi,Keyboard,DMX");
    // An assertion rather than an expectation, since the page texts below are read by index and
    // need the pages to exist.
    ASSERT_EQ(shown.notebook()->GetPageCount(), 7u);
    EXPECT_EQ(shown.notebook()->GetPageText(0), "DMX/MIDI/Keyboard Events");
    EXPECT_EQ(shown.notebook()->GetPageText(1), "DMX/Art-Net");
    EXPECT_EQ(shown.notebook()->GetPageText(2), "OSC");
    EXPECT_EQ(shown.receiver(), midi.get());
    // Reindexing is off for the MIDI receiver and comes on below, once the DMX receiver is chosen.
    EXPECT_FALSE(shown.reindex_button()->IsEnabled());
    EXPECT_EQ(rows(shown), (std::vector<std::string>{"0/7 /kvn/render/opacity"}));
    EXPECT_EQ(shown.type_combo()->GetCount(), 14u);
    EXPECT_EQ(shown.target_combo()->GetCount(), 157u);

    wxCommandEvent choice(wxEVT_CHOICE, kvn_IOdialog::id_receiver);
    shown.receiver_choice()->SetSelection(0);
    shown.ProcessWindowEvent(choice);
    EXPECT_EQ(shown.receiver(), dmx.get());
    EXPECT_TRUE(shown.reindex_button()->IsEnabled());
    // The fallback -1 differs from the expected 0, so a missing entry cannot pass for a stored
    // one.
    EXPECT_EQ(config->get_int("/io/dialogsettings/", "lastopen", -1), 0);
}

TEST_F(IoDialog, AReceiverTheProgramLacksOrAStoredEntryOutsideTheListLeavesNoneChosen) {
    // The first three values name list entries without a receiver here, while -1 lies outside the
    // list; both kinds must end in the same state.
    for (const int entry : {2, 4, 6, -1}) {
        SCOPED_TRACE(entry);
        // Each round starts with a new error session and an empty log, so the single message
        // expected below belongs to this entry alone.
        reset_error_session();
        log.clear();
        kvn_IOdialog& shown = open_on(entry);
        EXPECT_EQ(shown.receiver(), nullptr);
        EXPECT_EQ(shown.event_list()->GetItemCount(), 0);
        EXPECT_FALSE(shown.reindex_button()->IsEnabled());
        EXPECT_EQ(logged("Select IO first"), 1);
        // Opening without a receiver must leave the stored choice as it was; the fallback 0 is
        // none of the four entries.
        EXPECT_EQ(config->get_int("/io/dialogsettings/", "lastopen", 0), entry);
        // With no receiver there is nothing a line could belong to, so "Add" must leave the list
        // of lines empty.
        click(shown, kvn_IOdialog::id_add);
        EXPECT_TRUE(shown.lines().empty());
    }
}

TEST_F(IoDialog, WhileOpenNoOtherKeyReceiverSeesAKey) {
    counting_key_receiver background;
    background.add_background_receiver();
    counting_key_receiver grabbed;
    // Takes the keys before the dialog opens, so the dialog has to displace an existing holder and
    // hand the keys back later.
    grabbed.grab();
    {
        kvn_IOdialog& shown = open_on(0);
        EXPECT_TRUE(shown.has_exclusive());
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        // The same key is offered in two ways, through the receivers' dispatch and as a window
        // event of the dialog; neither may reach the two counters.
        dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
        shown.ProcessWindowEvent(key);
        EXPECT_EQ(background.seen, 0);
        EXPECT_EQ(grabbed.seen, 0);
        // Destroys the dialog, which ends its hold on the keys. The reference shown is dangling
        // from here on, hence the enclosing block.
        dialog.reset();
    }
    wxKeyEvent key(wxEVT_KEY_DOWN);
    dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
    // The count was 0 inside the block, so 1 means that exactly the key sent after the dialog's
    // end arrived.
    EXPECT_EQ(grabbed.seen, 1);
    grabbed.release();
}

TEST_F(IoDialog, EscapeEditsTheScriptFieldAndCancelsElsewhere) {
    kvn_IOdialog& shown = open_on(0);
    // wxID_ANY is the toolkit's default, under which Escape presses the Cancel button if there is
    // one.
    EXPECT_EQ(shown.GetEscapeId(), wxID_ANY);
    // The focus events are made by hand, so this test does not depend on the display really giving
    // the field the keyboard focus.
    wxFocusEvent gained(wxEVT_SET_FOCUS, shown.script_field()->GetId());
    shown.script_field()->ProcessWindowEvent(gained);
    // With wxID_NONE the dialog does nothing on Escape, which leaves the key to the script field.
    EXPECT_EQ(shown.GetEscapeId(), wxID_NONE);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, shown.script_field()->GetId());
    shown.script_field()->ProcessWindowEvent(lost);
    // Leaving the field sets Cancel explicitly rather than going back to the wxID_ANY of the
    // start.
    EXPECT_EQ(shown.GetEscapeId(), wxID_CANCEL);
}

TEST_F(IoDialog, EditsReachTheReceiverOnPageChangeAndWhenTheDialogGoes) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 1)});
    kvn_IOdialog& shown = open_on(0);
    click(shown, kvn_IOdialog::id_add);
    // The added line exists only in the dialog so far; the receiver's section still holds the one
    // line loaded.
    EXPECT_EQ(section_lines(*dmx).size(), 1u);
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, kvn_IOdialog::id_notebook);
    shown.ProcessWindowEvent(changing);
    EXPECT_EQ(section_lines(*dmx).size(), 2u);
    // Once the edits are handed over the change mark is cleared, so the next check starts from an
    // unchanged state.
    EXPECT_FALSE(shown.changed());

    select(shown, {0});
    click(shown, kvn_IOdialog::id_copy);
    dialog.reset();  // as after Cancel
    // The two lines applied before plus the copy make three: edits not yet applied are written
    // when the dialog is destroyed, even without OK.
    EXPECT_EQ(section_lines(*dmx).size(), 3u);
}

TEST_F(IoDialog, TheTypeRulesSuggestOnlyOnTheOperatorsChoice) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 3, 0.25, 40.0)});
    kvn_IOdialog& shown = open_on(0);
    select(shown, {0});
    EXPECT_EQ(shown.type_combo()->GetValue(), type_name(3));
    // Selecting a line shows its stored numbers with five decimals, 40.0 as "40.00000", and
    // suggests nothing in their place.
    EXPECT_EQ(shown.time_combo()->GetValue(), "40.00000");
    EXPECT_EQ(shown.value_combo()->GetValue(), "0.25000");

    struct type_case {
        int type;
        bool time_on;
        bool value_on;
        const char* time;
        const char* value;
    };
    const type_case cases[] = {
        {0, false, false, "", ""},      {1, false, false, "", ""},     {3, true, true, "1000", "0.5"},
        {7, true, true, "1000", "0.5"}, {10, true, false, "1000", ""}, {11, false, false, "", ""},
        {13, false, false, "", ""},
    };
    for (const type_case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both fields are filled before each choice, so an empty text afterwards proves that the
        // choice cleared it. For type 10 the time stays "1000" and enabled, while the value
        // becomes empty and disabled.
        shown.time_combo()->SetValue("1000");
        shown.value_combo()->SetValue("0.5");
        choose_type(shown, c.type);
        EXPECT_EQ(shown.time_combo()->IsEnabled(), c.time_on);
        EXPECT_EQ(shown.value_combo()->IsEnabled(), c.value_on);
        EXPECT_EQ(shown.time_combo()->GetValue(), c.time);
        EXPECT_EQ(shown.value_combo()->GetValue(), c.value);
    }
}

TEST_F(IoDialog, ApplyStoresTheFieldsAndTheReceiverUsesTheLineAtOnce) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 3, 0.25, 40.0)});
    kvn_IOdialog& shown = open_on(0);
    select(shown, {0});
    choose_type(shown, 6);
    // Text that is no number must be stored as 0; the delta read back below is 0.0.
    shown.value_combo()->SetValue("abc");
    shown.time_combo()->SetValue("250");
    shown.target_combo()->SetValue("/kvn/track/1");
    shown.learn_field()->SetValue("2/9");
    shown.script_field()->SetValue("on_trigger");
    click(shown, kvn_IOdialog::id_apply);

    const std::vector<TiXmlElement> stored = section_lines(*dmx);
    ASSERT_EQ(stored.size(), 1u);
    const TiXmlElement& line = stored[0];
    // Attribute order as the dialog writes them.
    std::vector<std::string> names;
    // Walks the attributes in document order, because the comparison covers their sequence as well
    // as their names.
    for (const TiXmlAttribute* a = line.FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"keyA", "keyB", "receiver", "script", "delta", "time", "type"}));
    // For DMX the first number is shown from one but stored from zero: "2/9" becomes keyA 1 and
    // keyB 9, and the row below shows 2/9 again.
    EXPECT_STREQ(line.Attribute("keyA"), "1");
    EXPECT_STREQ(line.Attribute("keyB"), "9");
    EXPECT_STREQ(line.Attribute("receiver"), "/kvn/track/1");
    EXPECT_STREQ(line.Attribute("type"), "6");
    // QueryDoubleAttribute leaves the variable alone when the attribute is missing, so starting at
    // -1 keeps a missing delta from passing as 0.
    double delta = -1;
    line.QueryDoubleAttribute("delta", &delta);
    EXPECT_EQ(delta, 0.0);
    EXPECT_EQ(rows(shown), (std::vector<std::string>{"2/9 /kvn/track/1"}));

    // A typed type that names no entry keeps the line's type.
    shown.type_combo()->SetValue("no such type");
    click(shown, kvn_IOdialog::id_apply);
    EXPECT_STREQ(section_lines(*dmx)[0].Attribute("type"), "6");
}

TEST_F(IoDialog, EqualKeysAndTargetCollapseAndStoredTypesAreClamped) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 42), mapline(0, 2, "/kvn/render/scale", -3)});
    kvn_IOdialog& shown = open_on(0);
    // The type list has 14 entries, 0 to 13, so the stored 42 is cut to 13 and -3 is raised to 0.
    EXPECT_EQ(copies(shown), (std::vector<std::string>{"0/1>/kvn/render/opacity:13", "0/2>/kvn/render/scale:0"}));
    select(shown, {1});
    // "1/1" gives the keys 0/1, which are those of the first line. With the same target the two
    // lines become one, although their types 13 and 0 differ.
    shown.learn_field()->SetValue("1/1");
    shown.target_combo()->SetValue("/kvn/render/opacity");
    click(shown, kvn_IOdialog::id_apply);
    const std::vector<TiXmlElement> stored = section_lines(*dmx);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_STREQ(stored[0].Attribute("keyB"), "1");
}

TEST_F(IoDialog, AnotherPresetAsksForARestartOnce) {
    const std::filesystem::path work = config.file().parent_path() / "work";
    const std::filesystem::path folder = work / "skin" / "io" / "dmx";
    std::filesystem::create_directories(folder);
    // The folder is below the working folder, so the switch and the preset files have to be in
    // place before the dialog opens and fills its choice.
    kvn_test::scoped_cwd cwd(work);
    for (const char* name : {"dmxmap.xml", "stage.xml"}) std::ofstream(folder / name) << "<config0/>";
    kvn_IOdialog& shown = open_on(0);
    EXPECT_TRUE(shown.io_map_choice()->IsEnabled());
    EXPECT_TRUE(shown.io_map_label()->IsEnabled());
    EXPECT_EQ(shown.io_map_choice()->GetStringSelection(), "dmxmap");

    // The same preset is chosen twice: the first choice changes the setting and asks for the
    // restart, the second changes nothing and must stay silent.
    for (const char* chosen : {"stage", "stage"}) {
        shown.io_map_choice()->SetStringSelection(chosen);
        wxCommandEvent event(wxEVT_CHOICE, kvn_IOdialog::id_io_map);
        shown.ProcessWindowEvent(event);
    }
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Please Restart");
    EXPECT_EQ(config->get_string("/io/dmx", "io_map", ""), "stage");
}

TEST_F(IoDialog, ALearnedDmxEventFillsTheLearnField) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 1)});
    kvn_IOdialog& shown = open_on(0);
    select(shown, {0});
    click(shown, kvn_IOdialog::id_learn);
    // The changed label shows that learning is waiting for an event; it goes back to "Learn" once
    // one was taken.
    EXPECT_EQ(shown.learn_button()->GetLabel(), "...");
    EXPECT_EQ(shown.learn_hooks(), 1);

    kvn_iodmx::universe_record record{};
    // The record starts as all zeros, so index 11 is the one channel with a level. Universe 0 and
    // index 11 are both shown from one, giving "1/12".
    record[11] = 200;
    dmx->on_dmx_universe(0, record.data());
    // The field is read only after the receivers were processed; handing over the universe comes
    // first, so there is an event to take.
    receivers->process_all_receivers();
    EXPECT_EQ(shown.learn_field()->GetValue(), "1/12");
    EXPECT_EQ(shown.learn_button()->GetLabel(), "Learn");

    // A key press inside the dialog uses one hook and does not reach the
    // focused control.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'K';
    shown.ProcessWindowEvent(key);
    EXPECT_EQ(shown.learn_hooks(), 0);
}

TEST_F(IoDialog, ARowWithoutALineIsSkippedAndAnUnreadableScriptLoadsAsNone) {
    TiXmlElement scripted = mapline(0, 2, "/kvn/render/scale", 1);
    scripted.SetAttribute("script", "not packed at all");
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 1), scripted});
    kvn_IOdialog& shown = open_on(0);
    ASSERT_EQ(shown.lines().size(), 2u);
    // A script that cannot be unpacked loads as empty text, and its line is kept instead of being
    // dropped.
    EXPECT_EQ(shown.lines()[1]->script, "");

    // Puts a third row into the list control behind the dialog's back, so rows and lines no longer
    // match in number.
    shown.event_list()->InsertItem(2, "stray");
    shown.mark_changed();
    shown.check_changes_and_update_iobase();
    EXPECT_EQ(logged("kvn_IOdialog::check_changes_and_update_iobase, no item_ptr"), 1);
    // The applied lines' scripts start in a new engine.
    EXPECT_EQ(services.engine.recreations, 1);
    const std::vector<TiXmlElement> stored = section_lines(*dmx);
    ASSERT_EQ(stored.size(), 2u);
    // An empty script is written as no attribute at all, so the unreadable text is gone from the
    // section after applying.
    EXPECT_EQ(stored[1].Attribute("script"), nullptr);
}

TEST_F(IoDialog, EditingAnEventInPlaceStoresTheKeysTheReceiverReads) {
    load(*dmx, {mapline(0, 1, "/kvn/render/opacity", 1), mapline(0, 2, "/kvn/render/scale", 1)});
    kvn_IOdialog& shown = open_on(0);
    // Each case holds the typed text, the keys kept and the row shown. "2/300" is kept as 1/300;
    // text without a key pair sets both keys to -33, which the row shows as "-/-".
    for (const auto& [typed, keys, row] :
         {std::tuple{"2/300", "1/300>/kvn/render/opacity:1", "2/300 /kvn/render/opacity"},
          std::tuple{"abc", "-33/-33>/kvn/render/opacity:1", "-/- /kvn/render/opacity"}}) {
        SCOPED_TRACE(typed);
        wxListEvent edit(wxEVT_LIST_END_LABEL_EDIT, kvn_IOdialog::id_event_list);
        edit.m_itemIndex = 0;
        edit.m_item.SetText(typed);
        shown.ProcessWindowEvent(edit);
        // Runs events that are still queued before reading the results, so work put off until
        // after the label edit is included.
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(copies(shown)[0], keys);
        EXPECT_EQ(rows(shown)[0], row);
        EXPECT_TRUE(shown.changed());
    }
    EXPECT_EQ(section_lines(*dmx).size(), 2u);  // not applied yet
    EXPECT_STREQ(section_lines(*dmx)[0].Attribute("keyB"), "1");
}

TEST_F(IoDialog, TheCloseBoxFromTheScriptFieldEndsTheDialogWithoutCancel) {
    // close_from <field>: a close request while field has the focus; the
    // Cancels it caused.
    const auto close_from = [&](kvn_IOdialog& shown, wxWindow* field) {
        int cancels = 0;
        // Use a dialog for one call only: the bound handler refers to the local counter, which is
        // gone once this function returns.
        shown.Bind(
            wxEVT_BUTTON,
            [&](wxCommandEvent& event) {
                ++cancels;
                // Lets the event go on to the dialog's own handling; without it the counting
                // handler would swallow Cancel and the dialog would stay open.
                event.Skip();
            },
            wxID_CANCEL);
        shown.Show();
        field->SetFocus();
        // Focus may arrive later than SetFocus, so events are pumped until it does. The -1 keeps
        // "no focus" apart from "no Cancel".
        if (!pump_until([&] { return wxWindow::FindFocus() == field; })) return -1;
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, shown.GetId());
        close.SetEventObject(&shown);
        shown.ProcessWindowEvent(close);
        EXPECT_FALSE(shown.IsShown());
        return cancels;
    };
    kvn_IOdialog& shown = open_on(0);
    const int from_script = close_from(shown, static_cast<wxWindow*>(shown.script_field()));
    if (from_script < 0) GTEST_SKIP() << "the display gives the dialog no keyboard focus";
    // The dialog was hidden although no Cancel was sent: Escape is switched off while the script
    // field has the focus, and closing must work regardless.
    EXPECT_EQ(from_script, 0);
    kvn_IOdialog& again = open_on(0);
    // From any other field the close request goes through the Cancel button, exactly once.
    EXPECT_EQ(close_from(again, again.learn_field()), 1);
}
