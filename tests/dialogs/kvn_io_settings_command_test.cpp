// The External IO settings command and the OSC page: the page filled from an
// empty store, an address outside the lists kept, Universe Show Control
// hiding the other groups without being stored, and what OK, Cancel and the
// close box store: the position, the OSC settings and the send filter.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_io_settings_command.h"
#include "kvn_io_dialog_fixture.h"
#include "net/kvn_osc_test_fixture.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;

// Every step builds a new command over the same store, receivers, OSC object and dialogs, so
// anything that lasts from one run to the next has to be in one of those. Some tests call loading
// and storing directly on a dialog that was opened by the fixture; the last one goes through run
// and answers the modal dialog.
class IoSettingsCommand : public io_dialog_test {
protected:
    kvn_io_settings_command command() { return kvn_io_settings_command(*config, *receivers, osc.get(), dialogs); }
    // Looks at a copy of the section because reading a setting can write its default into the
    // store, which would create the very key being asked about.
    bool has_key(const char* section, const char* key) {
        const std::unique_ptr<TiXmlElement> copy = config->get_section_copy(section);
        return copy->Attribute(key) != nullptr;
    }

    kvn_test::fake_osc_targets osc_targets;
    // The OSC object's own store: what it reads (and so writes as defaults)
    // stays out of the dialog's.
    kvn_test::scratch_config osc_store;
    // Comes after the targets and the store it is built from, and so is also destroyed before
    // them.
    std::unique_ptr<kvn_osc> osc = std::make_unique<kvn_osc>(osc_targets, *osc_store);
};

}  // namespace

TEST_F(IoSettingsCommand, AnEmptyStoreShowsTheDefaultsAndOkWritesThem) {
    kvn_IOdialog& shown = open_on(0);
    // Opening the dialog in the fixture does not go through the command, so the OSC page has to be
    // filled by this call before its controls are read.
    command().load_osc_controls(shown);
    const kvn_IOdialog::osc_controls& c = shown.osc();
    EXPECT_EQ(c.receive_port->GetValue(), 7000);
    EXPECT_EQ(c.mtu_size->GetValue(), 8192);
    EXPECT_EQ(c.broadcast_address->GetValue().utf8_string(), std::string(kvn_settings::osc_broadcast_address.fallback));
    EXPECT_EQ(c.reply_address->GetValue().utf8_string(), std::string(kvn_settings::osc_sendingreply_address.fallback));
    EXPECT_EQ(c.send_address->GetValue().utf8_string(), std::string(kvn_settings::osc_sending_address.fallback));
    EXPECT_EQ(c.reply_port->GetValue(), 7002);
    EXPECT_EQ(c.send_port->GetValue(), 7001);
    EXPECT_EQ(c.rs232_comport->GetValue(), 1);
    EXPECT_TRUE(c.sendlivesign->GetValue());
    for (wxCheckBox* box :
         {c.receive, c.dump_received, c.silent_resolver_error, c.timesync, c.distribute_io_events, c.synchronize_clips,
          c.sendingreply, c.rs232_connect, c.rs232_translate_int, c.universe_showcontrol, c.send})
        EXPECT_FALSE(box->GetValue()) << box->GetLabel();
    EXPECT_EQ(c.filter->GetValue(), "");

    // Storing into a second, empty store shows that the values come from the controls, and not
    // from defaults that loading may have left in the first one.
    kvn_test::scratch_config fresh;
    kvn_io_settings_command(*fresh, *receivers, osc.get(), dialogs).store_osc_controls(shown);
    // The fallbacks passed in these reads differ from the expected values, 0 against 7000 and
    // further down 1 against 0, so a key that was not written fails the check. An unticked box
    // therefore has to be stored as 0 and not left out.
    EXPECT_EQ(fresh->get_int("/osc/receiving/", "port", 0), 7000);
    EXPECT_EQ(fresh->get_int("/osc/sendingreply/", "sendlivesign", 0), 1);
    EXPECT_EQ(fresh->get_string("/osc/broadcast/", "address", ""),
              std::string(kvn_settings::osc_broadcast_address.fallback));
    EXPECT_EQ(fresh->get_int("/osc/", "receive", 1), 0);
    // Written in the settings table's write order.
    const auto attributes = [&](const char* section) {
        std::vector<std::string> names;
        const std::unique_ptr<TiXmlElement> copy = fresh->get_section_copy(section);
        // TinyXML keeps attributes in the order they were first set, so this walk yields the order
        // of writing.
        for (const TiXmlAttribute* a = copy->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
        return names;
    };
    EXPECT_EQ(attributes("/osc/broadcast/"),
              (std::vector<std::string>{"timesync", "synchronize_clips", "distribute_io_events", "address"}));
    EXPECT_EQ(attributes("/osc/sending/"), (std::vector<std::string>{"mtu_size", "port", "address", "filter_out"}));
    EXPECT_EQ(attributes("/osc/sendingreply/"), (std::vector<std::string>{"sendlivesign", "port", "address"}));
}

TEST_F(IoSettingsCommand, AnAddressOutsideTheListsIsShownAndWrittenBackUnchanged) {
    // The two addresses differ, so mixing up the send and reply fields on the way in or out would
    // be caught as well.
    config->set_string("/osc/sending/", "address", "127.0.0.1");
    config->set_string("/osc/sendingreply/", "address", "127.0.0.2");
    kvn_IOdialog& shown = open_on(0);
    command().load_osc_controls(shown);
    EXPECT_EQ(shown.osc().send_address->GetValue(), "127.0.0.1");
    EXPECT_EQ(shown.osc().reply_address->GetValue(), "127.0.0.2");
    command().store_osc_controls(shown);
    EXPECT_EQ(config->get_string("/osc/sending/", "address", ""), "127.0.0.1");
    EXPECT_EQ(config->get_string("/osc/sendingreply/", "address", ""), "127.0.0.2");
}

TEST_F(IoSettingsCommand, UniverseShowControlHidesTheOtherGroupsAndIsNeverStored) {
    kvn_IOdialog& shown = open_on(0);
    // Makes sure that the loops over the groups below cannot pass by having nothing to check.
    ASSERT_EQ(shown.osc_groups().size(), 5u);
    // Setting a check box from code sends no event in wxWidgets, so each change of the value is
    // followed by this event, sent by hand.
    wxCommandEvent click(wxEVT_CHECKBOX, kvn_IOdialog::id_universe_showcontrol);
    shown.osc().universe_showcontrol->SetValue(true);
    shown.ProcessWindowEvent(click);  // not shown: nothing changes
    for (wxStaticBoxSizer* group : shown.osc_groups()) EXPECT_TRUE(group->GetStaticBox()->IsShown());

    // The box is still ticked from before. The same event now takes effect because the dialog is
    // on screen.
    shown.Show();
    shown.ProcessWindowEvent(click);
    for (wxStaticBoxSizer* group : shown.osc_groups()) EXPECT_FALSE(group->GetStaticBox()->IsShown());
    // A control inside a group has to be hidden as well, not just the frame around it, while the
    // check box itself must stay visible or the operator could not switch back.
    EXPECT_FALSE(shown.osc().receive->IsShown());
    EXPECT_TRUE(shown.osc().universe_showcontrol->IsShown());
    shown.osc().universe_showcontrol->SetValue(false);
    shown.ProcessWindowEvent(click);
    for (wxStaticBoxSizer* group : shown.osc_groups()) EXPECT_TRUE(group->GetStaticBox()->IsShown());
    shown.Hide();

    // Ticked while storing, so the missing key proves that the setting is left out on purpose and
    // not just because it was off.
    shown.osc().universe_showcontrol->SetValue(true);
    command().store_osc_controls(shown);
    EXPECT_FALSE(has_key("/osc/", "receive_universe_showcontrol"));
}

TEST_F(IoSettingsCommand, OkStoresPositionSettingsAndFilterCancelAndTheCloseBoxStoreNothing) {
    config->set_int("/io/dialogsettings/", "lastopen", 0);
    // Differs from the 140, 90 that the answer below moves the dialog to, so the opening position
    // and the stored one cannot be confused.
    config->set_int("/dialogIO/", "posx", 120);
    config->set_int("/dialogIO/", "posy", 80);
    wxPoint opened_at;
    // Runs in place of the modal loop: it notes where the dialog opened, edits it as an operator
    // would and returns the button. The edits are the same in all three runs, so only the returned
    // id decides what is stored.
    modal_answer = [&](wxDialog& asked) {
        auto& shown = dynamic_cast<kvn_IOdialog&>(asked);
        opened_at = shown.GetPosition();
        shown.osc().filter->SetValue("-,*speed*");
        shown.osc().send_port->SetValue(9001);
        shown.Move(wxPoint(140, 90));
        return wxID_CANCEL;
    };
    EXPECT_EQ(command().run(nullptr), wxID_CANCEL);
    EXPECT_EQ(opened_at, wxPoint(120, 80));
    // The result is 7001 and not the fallback 0, so loading has put the default into the store,
    // but the edited 9001 never reached it.
    EXPECT_EQ(config->get_int("/osc/sending/", "port", 0), 7001);
    EXPECT_EQ(config->get_int("/dialogIO/", "posx", 0), 120);
    EXPECT_TRUE(osc->passes_send_filter("/kvn/clip/speed"));

    // A copy, taken before modal_answer is replaced. The new answers call it for the edits;
    // calling modal_answer itself there would recurse without end.
    const auto base = modal_answer;
    modal_answer = [&](wxDialog& asked) {
        base(asked);
        return wxID_NONE;  // the close box from the script field
    };
    // An id that is neither OK nor Cancel counts as not confirmed: the port and the filter stay as
    // they were.
    EXPECT_EQ(command().run(nullptr), wxID_NONE);
    EXPECT_EQ(config->get_int("/osc/sending/", "port", 0), 7001);
    EXPECT_TRUE(osc->passes_send_filter("/kvn/clip/speed"));

    modal_answer = [&](wxDialog& asked) {
        base(asked);
        return wxID_OK;
    };
    EXPECT_EQ(command().run(nullptr), wxID_OK);
    EXPECT_EQ(config->get_int("/osc/sending/", "port", 0), 9001);
    EXPECT_EQ(config->get_string("/osc/sending/", "filter_out", ""), "-,*speed*");
    EXPECT_EQ(config->get_int("/dialogIO/", "posx", 0), 140);
    EXPECT_EQ(config->get_int("/dialogIO/", "posy", 0), 90);
    // The OSC object reads from a store of its own, so the new filter can only have reached it
    // through the command. It acts at once: the address with "speed" in it is held back, the
    // translation one still passes.
    EXPECT_FALSE(osc->passes_send_filter("/kvn/clip/speed"));
    EXPECT_TRUE(osc->passes_send_filter("/kvn/render/translationX"));
}
