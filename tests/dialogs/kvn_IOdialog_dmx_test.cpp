// The External IO dialog's "DMX/Art-Net" page with a real DMX receiver on
// 127.0.0.1: what an empty store shows, the sACN spins bound only while
// sACN is open, the stored mapping list and its reopenings, "Connect" with
// its writes and both answers, the CITP question, the network card list
// and what the settings command stores of the page.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_io_settings_command.h"
#include "dialogs/kvn_sacn_spin_values.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "kvn_io_dialog_fixture.h"
#include "net/dmx/kvn_sacn_input.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;

// Drives the DMX page of the dialog against a settings store, real receivers and prepared answers
// to message boxes and choosers. A test fills the store, opens the page with open_page, which
// builds the dialog and has the settings command fill its controls, then sends events and looks at
// the store, the receivers and the log. Some controls write to the store at once, others only when
// the command's store_receiver_controls runs, and several tests are about that difference. The
// network cards are made up by interface_at from addresses whose highest byte is the first number
// shown.
kvn_ipv4_interface interface_at(std::uint32_t address) {
    kvn_ipv4_interface made;
    made.name = "fake";
    made.address = address;
    return made;
}

class IoDialogDmx : public io_dialog_test {
protected:
    // A skip in the base SetUp only returns from that function, so it is asked for again before
    // the store is touched. The sections are removed so that a page opened next shows defaults and
    // not what an earlier test stored.
    void SetUp() override {
        io_dialog_test::SetUp();
        if (IsSkipped()) return;
        // The receivers and the page share one store, as in the program; the
        // error reporter's settings follow it.
        bind_report_settings(store());
        for (const char* section : {"/io/dmx/artnet/", "/io/dmx/sacn/", "/io/dmx/", "/windows/misc/preload/"})
            store().remove_section(section);
        store().set_bool("/io/dmx/artnet/", "open_artnet", false);
        // Message boxes are on unless a test turns them off; the CITP question depends on this
        // setting.
        store().set_bool("/stability/", "open_error_message_boxes", true);
        // The list is read when the dialog asks for it, not now, so a test can change interfaces
        // at any time before it opens the page.
        devices.interfaces = [this] { return interfaces; };
    }
    // The dialog goes first because it was built on the store and the receivers, which the base
    // class still looks after. Both open flags are then turned off, so that neither input is left
    // marked as open.
    void TearDown() override {
        dialog.reset();
        store().set_bool("/io/dmx/sacn/", "sacn_open", false);
        store().set_bool("/io/dmx/artnet/", "open_artnet", false);
        io_dialog_test::TearDown();
    }
    kvn_config& store() { return *config; }
    // Closes the page shown before and opens a new one from what the store holds now. References
    // to the earlier dialog or its controls are dead after this call. The old dialog is dropped
    // explicitly, as the assignment alone would build the new one while the old one still lived.
    kvn_IOdialog& open_page() {
        dialog.reset();
        store().set_int("/io/dialogsettings/", "lastopen", 0);
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, store(), *receivers, dialogs, devices);
        // Building the dialog and filling its controls are separate steps; the tests expect both
        // to have run when they get the page.
        command().load_receiver_controls(*dialog);
        return *dialog;
    }
    // Makes a new command for each call, so between loading and storing the page a value is
    // carried by the store and the controls, not by the command.
    kvn_io_settings_command command() {
        return kvn_io_settings_command(store(), *receivers, nullptr, dialogs, devices);
    }
    // SetValue sends no event in wxWidgets, so the click a user would make is built by hand and
    // given to the dialog. The event carries the new state as its number, as a real one does.
    static void tick(kvn_IOdialog& shown, wxCheckBox* box, bool on) {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        shown.ProcessWindowEvent(event);
    }
    // A value typed into a spin as the toolkit reports it.
    static void spin_to(wxSpinCtrl* spin, int value) {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        // Sent to the spin itself; as a command event it also climbs to the parent windows, so a
        // handler on either is reached.
        spin->ProcessWindowEvent(event);
    }
    static std::vector<int> spins(const kvn_IOdialog& shown) {
        std::vector<int> values;
        for (const wxSpinCtrl* spin : shown.dmx().sacn_spins) values.push_back(spin->GetValue());
        return values;
    }
    // Lists the attribute names in document order, which lets a test check the order of writing
    // and not just the presence of keys. The names are copied out because the section copy ends
    // with the function.
    std::vector<std::string> attributes(const char* section) {
        std::vector<std::string> names;
        const std::unique_ptr<TiXmlElement> copy = store().get_section_copy(section);
        for (const TiXmlAttribute* a = copy->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
        return names;
    }

    // The loopback card is the second entry, which is why tests that open Art-Net for real select
    // index 1.
    std::vector<kvn_ipv4_interface> interfaces{interface_at(0x0A000002), interface_at(0x7F000001)};
    kvn_io_dialog_devices devices;
};

}  // namespace

TEST(SacnSpinValues, ShortListsTakeTheDefaultsOfTheirPlacesAndLongOnesAreCut) {
    struct row {
        std::vector<int> stored;
        std::array<int, 8> shown;
    };
    // A short list keeps its numbers and takes the rest from the same places of 1,1,2,2,3,3,4,4:
    // {5, 2, 9} is followed by the fourth to eighth default, 2,3,3,4,4. Numbers are not limited
    // here, so -3 and 70000 pass through unchanged.
    const row rows[] = {
        {{}, {1, 1, 2, 2, 3, 3, 4, 4}},
        {{5, 2, 9}, {5, 2, 9, 2, 3, 3, 4, 4}},
        {{7, 2, 2, 2, 3, 3, 4, 4}, {7, 2, 2, 2, 3, 3, 4, 4}},
        {{9, 4, 8, 3, 7, 2, 6, 1, 5, 1}, {9, 4, 8, 3, 7, 2, 6, 1}},
        {{-3, 0, 70000}, {-3, 0, 70000, 2, 3, 3, 4, 4}},
    };
    for (const row& r : rows) EXPECT_EQ(sacn_spin_values(r.stored), r.shown) << r.stored.size() << " numbers";
}

TEST_F(IoDialogDmx, AnEmptyStoreShowsTheDefaultsWithTheSpinsDisabledAndUnbound) {
    kvn_IOdialog& shown = open_page();
    EXPECT_EQ(shown.notebook()->GetPageText(1), "DMX/Art-Net");
    const kvn_IOdialog::dmx_controls& d = shown.dmx();
    EXPECT_EQ(d.network_card->GetCount(), 2u);
    EXPECT_EQ(d.network_card->GetString(1), "127.0.0.1");
    EXPECT_EQ(d.network_card->GetSelection(), wxNOT_FOUND);  // "2.0.0.2" is no card here
    EXPECT_EQ(d.short_name->GetValue(), "Kovanta1");
    EXPECT_EQ(d.long_name->GetValue(), "Kovanta Mediaserver Long Name");
    EXPECT_EQ(d.first_universe->GetValue(), 1);
    EXPECT_EQ(d.subnet->GetValue(), 0);
    EXPECT_EQ(d.universe_count->GetValue(), 1);
    EXPECT_TRUE(d.receive_local->GetValue());
    EXPECT_EQ(d.citp_port->GetValue(), 60000);
    EXPECT_EQ(d.citp_name->GetValue(), "Kovanta Mediaserver");
    for (wxCheckBox* box : {d.log_dmx_input, d.enttec, d.sacn_open, d.open_artnet, d.open_citp, d.fixture_mode})
        EXPECT_FALSE(box->GetValue()) << box->GetLabel();
    EXPECT_EQ(spins(shown), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));
    // The section was removed in SetUp and the fallback is empty, so this text can only have been
    // written while the page was opened.
    EXPECT_EQ(store().get_string("/io/dmx/sacn/", "sacn_universe_mapping", ""), "1;1;2;2;3;3;4;4;");
    EXPECT_FALSE(shown.sacn_spins_bound());
    for (wxSpinCtrl* spin : d.sacn_spins) EXPECT_FALSE(spin->IsEnabled());
    // A change reported by a closed spin writes nothing.
    spin_to(d.sacn_spins[0], 9);
    EXPECT_EQ(store().get_string("/io/dmx/sacn/", "sacn_universe_mapping", ""), "1;1;2;2;3;3;4;4;");
}

TEST_F(IoDialogDmx, SacnOpenBindsTheSpinsAndEachChangeStoresAllEightAndReopens) {
    kvn_IOdialog& shown = open_page();
    const kvn_IOdialog::dmx_controls& d = shown.dmx();
    tick(shown, d.sacn_open, true);
    EXPECT_TRUE(store().get_bool("/io/dmx/sacn/", "sacn_open", false));
    EXPECT_TRUE(shown.sacn_spins_bound());
    for (wxSpinCtrl* spin : d.sacn_spins) EXPECT_TRUE(spin->IsEnabled());
    ASSERT_NE(dmx->sacn(), nullptr);
    EXPECT_TRUE(dmx->sacn()->is_open());
    // Drops the lines of the first opening, so that the counts below cover just the reopenings
    // caused by the spins.
    log.clear();

    // The spins work in pairs, the sACN universe first and the program's own universe second.
    // After the first change the first pair is 7 and 1, logged as 1/7; after the second it is 7
    // and 2, logged as 2/7. Each change reopens sACN, hence two openings.
    spin_to(d.sacn_spins[0], 7);
    spin_to(d.sacn_spins[1], 2);
    EXPECT_EQ(store().get_string("/io/dmx/sacn/", "sacn_universe_mapping", ""), "7;2;2;2;3;3;4;4;");
    EXPECT_EQ(logged("sACN open:OK"), 2);
    EXPECT_EQ(logged("listen on universe (KVN)/(sACN)1/7"), 1);
    EXPECT_EQ(logged("listen on universe (KVN)/(sACN)2/7"), 1);

    // A universe E1.31 does not have is taken by the spin and reported
    // when sACN opens; the other pairs still open.
    spin_to(d.sacn_spins[2], 64000);
    EXPECT_EQ(logged("sACN receive error:universe 64000"), 1);
    // The pair 3/3 was not touched, so it is logged once for each of the three reopenings since
    // the log was cleared. The third count shows that the refused universe did not stop the pairs
    // after it.
    EXPECT_EQ(logged("listen on universe (KVN)/(sACN)3/3"), 3);

    tick(shown, d.sacn_open, false);
    EXPECT_FALSE(store().get_bool("/io/dmx/sacn/", "sacn_open", true));
    // The receiver object is still there after closing; only its open state changes.
    EXPECT_FALSE(dmx->sacn()->is_open());
    EXPECT_FALSE(shown.sacn_spins_bound());
    for (wxSpinCtrl* spin : d.sacn_spins) EXPECT_FALSE(spin->IsEnabled());
}

TEST_F(IoDialogDmx, StoredListsOfOtherLengthsFillTheSpinsByPlace) {
    // This list has no semicolon at its end, unlike the text the page writes itself; both are
    // read.
    store().set_string("/io/dmx/sacn/", "sacn_universe_mapping", "5;2;9");
    EXPECT_EQ(spins(open_page()), (std::vector<int>{5, 2, 9, 2, 3, 3, 4, 4}));
    store().set_string("/io/dmx/sacn/", "sacn_universe_mapping", "9;4;8;3;7;2;6;1;5;1");
    EXPECT_EQ(spins(open_page()), (std::vector<int>{9, 4, 8, 3, 7, 2, 6, 1}));
}

TEST_F(IoDialogDmx, ConnectWritesItsEightKeysInOrderAndReportsTheOpening) {
    kvn_IOdialog& shown = open_page();
    const kvn_IOdialog::dmx_controls& d = shown.dmx();
    // SetUp has already written open_artnet, and opening the page may add keys too. Without this
    // removal they would stand first and the order checked below would not be that of "Connect".
    store().remove_section("/io/dmx/artnet/");
    d.network_card->SetSelection(1);
    d.short_name->SetValue("Stage left");
    d.long_name->SetValue("KVN on the stage");
    d.first_universe->SetValue(3);
    d.subnet->SetValue(2);
    d.universe_count->SetValue(2);
    // Setting the controls sends no events, so nothing of this reaches the store until the button
    // is clicked.
    d.open_artnet->SetValue(true);
    click(shown, kvn_IOdialog::id_artnet_connect);
    EXPECT_EQ(attributes("/io/dmx/artnet/"),
              (std::vector<std::string>{"networkinterface", "shortname", "longname", "firstuniverse", "subnet",
                                        "universe_count", "receive_local", "open_artnet"}));
    EXPECT_EQ(store().get_string("/io/dmx/artnet/", "networkinterface", ""), "127.0.0.1");
    ASSERT_NE(dmx->artnet(), nullptr);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Success");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Change Art-Net IP Address");
    EXPECT_EQ(dialogs.boxes()[0].parent, &shown);
    // Whatever holds back rendering while the answer is shown has to be released again by the time
    // the click returns.
    EXPECT_EQ(render_block_depth(), 0);

    // Port 6454 held by a socket that does not share it.
    dmx->close_artnet();
    // The receiver had to be closed first, as it would otherwise hold the port itself and this
    // bind would fail. The socket sets no option for sharing, so the receiver's own bind is
    // refused.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(6454);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    click(shown, kvn_IOdialog::id_artnet_connect);
    ::close(holder);
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[1].message, "Error: check log window");
    EXPECT_EQ(logged("IO002: Cannot open Art-Net. Port maybe taken?"), 1);
    EXPECT_EQ(dmx->artnet(), nullptr);
    // Kept after Cancel: the dialog goes without the command storing anything.
    dialog.reset();
    EXPECT_EQ(store().get_string("/io/dmx/artnet/", "shortname", ""), "Stage left");
    // Stays true although the last opening failed: "Connect" stores what the page shows, not how
    // the opening went.
    EXPECT_TRUE(store().get_bool("/io/dmx/artnet/", "open_artnet", false));
}

TEST_F(IoDialogDmx, TheCitpQuestionTicksFixtureModeOnYesOrWithBoxesOff) {
    kvn_IOdialog& shown = open_page();
    const kvn_IOdialog::dmx_controls& d = shown.dmx();
    struct row {
        bool boxes_on;
        int answer;
        bool fixture_mode;
    };
    // With boxes on the answer decides; with boxes off nobody is asked and fixture mode is ticked.
    // An answer of 0 means that none is prepared.
    for (const row& r : {row{true, wxID_YES, true}, row{true, wxID_NO, false}, row{false, 0, true}}) {
        store().set_bool("/stability/", "open_error_message_boxes", r.boxes_on);
        d.fixture_mode->SetValue(false);
        // Unticked first, so that every row goes through the change from off to on that brings up
        // the question.
        tick(shown, d.open_citp, false);
        if (r.answer) dialogs.answer_box(r.answer);
        // The recorded boxes add up over the rows, so each row compares with the count just before
        // its own tick.
        const std::size_t asked = dialogs.boxes().size();
        tick(shown, d.open_citp, true);
        EXPECT_EQ(d.fixture_mode->GetValue(), r.fixture_mode) << r.boxes_on << " " << r.answer;
        ASSERT_EQ(dialogs.boxes().size(), asked + (r.boxes_on ? 1 : 0));
        if (r.boxes_on) {
            EXPECT_EQ(dialogs.boxes().back().message, "Activate Fixture Mode, too? ( recommended )");
            EXPECT_EQ(dialogs.boxes().back().caption, "Activate Fixture Mode, too? ( recommended )");
            EXPECT_EQ(dialogs.boxes().back().parent, nullptr);
        }
    }
    // The box was ticked in every row, yet nothing is stored by ticking alone.
    EXPECT_FALSE(store().get_bool("/io/dmx/artnet/", "open_citp", false));
}

TEST_F(IoDialogDmx, TheCardListHoldsAtMost32AndAStoredCardNoneHasStoresEmptyText) {
    interfaces.clear();
    // Forty cards are offered and the stored one is the 33rd, the first that no longer fits the
    // list. It therefore counts as not found, although the machine has it.
    for (std::uint32_t i = 0; i < 40; ++i) interfaces.push_back(interface_at(0x7F000001 + i));
    store().set_string("/io/dmx/artnet/", "networkinterface", "127.0.0.33");
    kvn_IOdialog& shown = open_page();
    ASSERT_EQ(shown.dmx().network_card->GetCount(), 32u);
    EXPECT_EQ(shown.dmx().network_card->GetString(31), "127.0.0.32");
    EXPECT_EQ(shown.dmx().network_card->GetSelection(), wxNOT_FOUND);
    command().store_receiver_controls(shown);
    // Read as an attribute because get_string with an empty fallback could not tell an empty text
    // from a missing key.
    EXPECT_EQ(store().get_section_copy("/io/dmx/artnet/")->Attribute("networkinterface"), std::string());

    store().set_string("/io/dmx/artnet/", "networkinterface", "127.0.0.5");
    EXPECT_EQ(open_page().dmx().network_card->GetStringSelection(), "127.0.0.5");
}

TEST_F(IoDialogDmx, TheFolderChooserStoresItsFolderAtOnceAndTheFieldOnlyOnOk) {
    // Two keys are involved: the field is filled from the preload section, while the chooser
    // writes to the Art-Net section. The first changes only when the page is stored.
    store().set_string("/windows/misc/preload/", "media_base_lib_path", "/media/show");
    kvn_IOdialog& shown = open_page();
    EXPECT_EQ(shown.dmx().library_folder->GetValue(), "/media/show");
    dialogs.choose("/media/citp");
    click(shown, kvn_IOdialog::id_citp_library_dir);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(dialogs.requests()[0].folder);
    EXPECT_EQ(dialogs.requests()[0].message, "CITP Footage Library Base Path");
    EXPECT_EQ(dialogs.requests()[0].window_name, "wxDirCtrl");
    EXPECT_EQ(shown.dmx().library_folder->GetValue(), "/media/citp");
    EXPECT_EQ(store().get_string("/io/dmx/artnet/", "citp_footage_library_base_dir", ""), "/media/citp");
    EXPECT_EQ(store().get_string("/windows/misc/preload/", "media_base_lib_path", ""), "/media/show");
    command().store_receiver_controls(shown);
    EXPECT_EQ(store().get_string("/windows/misc/preload/", "media_base_lib_path", ""), "/media/citp");

    dialogs.cancel();
    click(shown, kvn_IOdialog::id_citp_library_dir);
    // The chooser starts in the folder the field shows, here the one picked before, and cancelling
    // leaves the stored folder alone.
    EXPECT_EQ(dialogs.requests()[1].default_dir, "/media/citp");
    EXPECT_EQ(store().get_string("/io/dmx/artnet/", "citp_footage_library_base_dir", ""), "/media/citp");
}
