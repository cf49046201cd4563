// The device-command cells (Load Keystone, DMX, MIDI, OSC and PJLink): their
// file elements in order, reading back, missing and damaged elements,
// labels and undo; the keystone path against a project folder that moves;
// DMX through a real receiver's output universe; MIDI on recording outputs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iodmx.h"
#include "io/kvn_iomidi.h"
#include "io/midi/kvn_fake_midi_port.h"
#include "io/midi/kvn_midi_test_targets.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_keystone.h"
#include "playlist/cells/kvn_playlistitem_pjlink.h"
#include "playlist/cells/kvn_playlistitem_send_dmx.h"
#include "playlist/cells/kvn_playlistitem_send_midi.h"
#include "playlist/cells/kvn_playlistitem_send_osc.h"

namespace kvn_playlist_test {
namespace {

using PlaylistCellXmlDeviceCellsTest = playlist_fixture;
using PlaylistDeviceCellsTest = playlist_fixture;

// The attributes behind Comment that the five device elements share, up to the bracket that ends
// the start tag.
constexpr const char* device_tail =
    "CellText=\"\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"0\" ActionOnlyInRehearsal=\"0\">";

// Places a cell and returns it as its own class; a type code that does not belong to Cell makes
// the cast throw. Asking again for the same position replaces the cell there, so older references
// to it must not be used.
template <class Cell>
Cell& device_cell(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue, std::int32_t code) {
    grid.set_new_item(kvn_pack_position(column, cue), code);
    return dynamic_cast<Cell&>(*grid.get_item(kvn_pack_position(column, cue)));
}

// One kind of device cell, as data for the tests that treat all five alike. A test applies edit
// and then compares either the whole element or the single field.
struct device_row {
    std::int32_t code;
    std::function<void(kvn_playlistitem&)> edit;  // gives the cell values of its own
    // Holds for a cell at column 0 and cue 0 whose label was refreshed after the edit, as both
    // position and label are part of the text.
    std::string element;                          // what the edited cell writes
    // Also forms part of the expected LS002 text, so it has to match the name in that message
    // exactly.
    const char* class_name;
    std::function<std::string(kvn_playlistitem&)> field;  // one edited field as text
};

// Adding a kind here puts it through the round trip, the damaged element and the undo test at
// once. Its edit must change the value that field returns, or the undo test stops.
std::vector<device_row> device_rows() {
    return {
        {6,
         [](kvn_playlistitem& cell) {
             dynamic_cast<kvn_playlistitem_keystone&>(cell).keystone_filename = "acts/stage.kvnkeystone2";
         },
         "<PlaylistItemKeystone KeystoneFilename=\"acts/stage.kvnkeystone2\" PreviousPosCol=\"0\" "
         "PreviousPosCue=\"0\" Type=\"6\" Comment=\"Load Keystone - stage.kvnkeystone2\" " +
             std::string(device_tail) +
             "<CellColor><color r=\"0.160784\" g=\"0.501961\" b=\"0.72549\" a=\"1\" /></CellColor>"
             "</PlaylistItemKeystone>",
         "kvn_playlistitem_keystone",
         [](kvn_playlistitem& cell) {
             return dynamic_cast<kvn_playlistitem_keystone&>(cell).keystone_filename.utf8_string();
         }},
        {9,
         [](kvn_playlistitem& cell) {
             // Channel and value differ from a new cell's 1 and 0. The label puts a 1 in front of
             // them, giving 1/12/200.
             auto& dmx = dynamic_cast<kvn_playlistitem_send_dmx&>(cell);
             dmx.dmx_channel = 12;
             dmx.dmx_value = 200;
         },
         "<PlaylistItemSendDmx DMXChannel=\"12\" DMXValue=\"200\" PreviousPosCol=\"0\" PreviousPosCue=\"0\" "
         "Type=\"9\" Comment=\"DMX - 1/12/200\" " +
             std::string(device_tail) +
             "<CellColor><color r=\"0.203922\" g=\"0.286275\" b=\"0.368627\" a=\"1\" /></CellColor>"
             "</PlaylistItemSendDmx>",
         "kvn_playlistitem_send_dmx",
         [](kvn_playlistitem& cell) {
             return std::to_string(dynamic_cast<kvn_playlistitem_send_dmx&>(cell).dmx_value);
         }},
        {10,
         [](kvn_playlistitem& cell) {
             // Three different numbers, so that two attributes written in each other's place would
             // show.
             auto& midi = dynamic_cast<kvn_playlistitem_send_midi&>(cell);
             midi.midi_channel = 3;
             midi.controller_number = 7;
             midi.control_value = 100;
         },
         // The names say device and channel; they hold channel and controller.
         "<PlaylistItemSendMIDI MIDIDevice=\"3\" MIDIChannel=\"7\" MIDIValue=\"100\" PreviousPosCol=\"0\" "
         "PreviousPosCue=\"0\" Type=\"10\" Comment=\"MIDI - 3/7/100\" " +
             std::string(device_tail) +
             "<CellColor><color r=\"0.172549\" g=\"0.243137\" b=\"0.313726\" a=\"1\" /></CellColor>"
             "</PlaylistItemSendMIDI>",
         "kvn_playlistitem_send_midi",
         [](kvn_playlistitem& cell) {
             return std::to_string(dynamic_cast<kvn_playlistitem_send_midi&>(cell).controller_number);
         }},
        {15,
         [](kvn_playlistitem& cell) {
             // The host is left alone, so the element also pins down the one a new cell starts
             // with. The label is fixed and shows none of these values.
             auto& osc = dynamic_cast<kvn_playlistitem_send_osc&>(cell);
             osc.udp_port = 9000;
             osc.udp_adresspattern = "/desk/go";
             osc.value_string = "i,3,s,go";
         },
         "<PlaylistItemSendOSC UdpHostname=\"127.0.0.1\" UdpPort=\"9000\" UdpAdresspattern=\"/desk/go\" "
         "ValueString=\"i,3,s,go\" PreviousPosCol=\"0\" PreviousPosCue=\"0\" Type=\"15\" Comment=\"OSC Command\" " +
             std::string(device_tail) +
             "<CellColor><color r=\"0.2\" g=\"0.266667\" b=\"0.368627\" a=\"1\" /></CellColor>"
             "</PlaylistItemSendOSC>",
         "kvn_playlistitem_send_osc",
         [](kvn_playlistitem& cell) {
             return dynamic_cast<kvn_playlistitem_send_osc&>(cell).udp_adresspattern.utf8_string();
         }},
        {17,
         [](kvn_playlistitem& cell) {
             // The dialog flag is not edited; its 1 in the element is the value of a new cell.
             auto& pjlink = dynamic_cast<kvn_playlistitem_pjlink&>(cell);
             pjlink.pjlink_action = "AV Mute on";
             pjlink.pjlink_password = "pw";
             pjlink.beamer_list = "127.0.0.2,127.0.0.3";
         },
         "<PlaylistItemPJLINKCommand PJlinkAction=\"AV Mute on\" PJlinkDialog=\"1\" PJlinkPassword=\"pw\" "
         "BeamerList=\"127.0.0.2,127.0.0.3\" PreviousPosCol=\"0\" PreviousPosCue=\"0\" Type=\"17\" "
         "Comment=\"PJLINK | AV Mute on\" " +
             std::string(device_tail) +
             "<CellColor><color r=\"0.023529\" g=\"0.25098\" b=\"0.607843\" a=\"1\" /></CellColor>"
             "</PlaylistItemPJLINKCommand>",
         "kvn_playlistitem_pjlink",
         [](kvn_playlistitem& cell) {
             return dynamic_cast<kvn_playlistitem_pjlink&>(cell).pjlink_action.utf8_string();
         }},
    };
}

TEST_F(PlaylistCellXmlDeviceCellsTest, EachKindWritesReadsBackAndKeepsWhatIsMissing) {
    grid().resize(1, 2);
    for (const device_row& row : device_rows()) {
        SCOPED_TRACE(row.class_name);
        kvn_playlistitem& cell = *grid().set_new_item(kvn_pack_position(0, 0), row.code);
        // Taken at cue 1, where the bare cell is made later, because the cue is part of the
        // element. Neither of the two refreshes its label, so their Comment texts can match as
        // well.
        const std::string fresh = xml_of(*grid().set_new_item(kvn_pack_position(0, 1), row.code));
        row.edit(cell);
        cell.update_label();
        const std::string written = xml_of(cell);
        EXPECT_EQ(written, row.element);

        // A new cell at the same position: it starts from the defaults, so equal text proves that
        // the values came from the element, and the position attributes still agree.
        kvn_playlistitem& back = *grid().set_new_item(kvn_pack_position(0, 0), row.code);
        back.load_xml(parse(written).get(), 0);
        // The label is derived from the loaded values and has to be built again before the Comment
        // can match.
        back.update_label();
        EXPECT_EQ(xml_of(back), written) << "a round trip keeps every value";

        kvn_playlistitem& bare = *grid().set_new_item(kvn_pack_position(0, 1), row.code);
        // Cuts the name out from behind the opening bracket to the first space. For the DMX
        // element the space is at index 20, so 19 characters from index 1 give
        // PlaylistItemSendDmx.
        const std::string element_name = row.element.substr(1, row.element.find(' ') - 1);
        bare.load_xml(parse("<" + element_name + "/>").get(), 0);
        EXPECT_EQ(xml_of(bare), fresh) << "missing attributes keep the new cell's values";
    }
    // A missing attribute is no error and must not be reported.
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlDeviceCellsTest, ADamagedElementReportsTheKindsLs002AndKeepsWhatWasRead) {
    for (const device_row& row : device_rows()) {
        SCOPED_TRACE(row.class_name);
        // Log and error session both start over for each kind, so that a message from an earlier
        // row cannot influence this one.
        log.clear();
        reset_error_session();
        kvn_playlistitem& cell = *grid().set_new_item(kvn_pack_position(0, 0), row.code);
        cell.load_xml(nullptr, 0);
        EXPECT_TRUE(logged(std::string("LS002: Cannot load ") + row.class_name + " element. Possibly corrupted file."));
    }
    // Text that is no UTF-8 damages the element; the port read before stays.
    log.clear();
    auto& osc = device_cell<kvn_playlistitem_send_osc>(grid(), 0, 0, 15);
    // The port stands before the address pattern in reading order, so 9100 is already stored when
    // the bad text is met; the pattern keeps the value of a new cell.
    osc.load_xml(parse("<PlaylistItemSendOSC UdpPort=\"9100\" UdpAdresspattern=\"\xff\xfe\"/>").get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_send_osc element. Possibly corrupted file."));
    EXPECT_EQ(osc.udp_port, 9100);
    EXPECT_EQ(osc.udp_adresspattern, "/kvn/render");
}

TEST_F(PlaylistDeviceCellsTest, LabelsOfNewCellsAndTheirCellText) {
    struct label_row {
        std::int32_t code;
        const char* label;
    };
    // The keystone label ends in a space because a new cell has no file name to put behind the
    // dash.
    const label_row rows[] = {{6, "Load Keystone - "},
                              {9, "DMX - 1/1/0"},
                              {10, "MIDI - 0/0/0"},
                              {15, "OSC Command"},
                              {17, "PJLINK | Power off"}};
    for (const label_row& row : rows) {
        kvn_playlistitem& cell = *grid().set_new_item(kvn_pack_position(0, 0), row.code);
        cell.update_label();
        EXPECT_EQ(cell.get_text(), row.label) << row.code;
        // A text of the user's own replaces the whole label, not just a part, once the label is
        // refreshed.
        cell.CellText = "house";
        cell.update_label();
        EXPECT_EQ(cell.get_text(), "house") << row.code;
    }
}

TEST_F(PlaylistDeviceCellsTest, UndoRestoresThePreviousValuesAndSelectsTheCell) {
    grid().resize(1, 2);
    for (const device_row& row : device_rows()) {
        SCOPED_TRACE(row.class_name);
        kvn_playlistitem& cell = *grid().set_new_item(kvn_pack_position(0, 1), row.code);
        // The selection is put on the other cue first; otherwise the final check could not tell
        // whether undo moved it to the cell.
        grid().select_position(kvn_pack_position(0, 0));
        // One state before the edit and one after it: undo steps from the later one back to the
        // earlier one.
        cell.push_undo_state();
        const std::string before = row.field(cell);
        row.edit(cell);
        cell.push_undo_state();
        // Makes sure that the edit really changed the field, since the check after undo would
        // otherwise pass without proving anything.
        ASSERT_NE(row.field(cell), before);
        cell.undo();
        EXPECT_EQ(row.field(cell), before);
        // Compares addresses, so it has to be this very cell and not an equal one.
        EXPECT_EQ(grid().get_last_selected().target(), &cell);
    }
}

// ---- Load Keystone --------------------------------------------------------------

class PlaylistKeystoneCellTest : public playlist_fixture {
protected:
    // Builds a project folder on disk with one keystone file in it, because choosing a file
    // depends on where it lies and whether it exists. The space in its name makes sure that paths
    // are not cut there.
    void SetUp() override {
        playlist_fixture::SetUp();
        show = home.root() / "show";
        std::filesystem::create_directories(show / "maps");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test uses it.
        std::ofstream(show / "maps" / "second act.kvnkeystone2") << "<keystone/>";
        // DirName takes the whole path as a folder; a plain wxFileName would read the last part,
        // "show", as a file name.
        services.project = wxFileName::DirName(wxString::FromUTF8(show.string()));
    }
    std::filesystem::path show;
};

TEST_F(PlaylistKeystoneCellTest, AFileInsideTheProjectIsStoredRelativeAndFoundAfterTheFolderMoved) {
    auto& cell = device_cell<kvn_playlistitem_keystone>(grid(), 0, 0, 6);
    const std::string inside = (show / "maps" / "second act.kvnkeystone2").string();
    // The full path goes in, and the part below the project folder is what the cell keeps, with
    // forward slashes.
    cell.choose_file(wxString::FromUTF8(inside));
    EXPECT_EQ(cell.keystone_filename, "maps/second act.kvnkeystone2");
    cell.update_label();
    EXPECT_EQ(cell.get_text(), "Load Keystone - second act.kvnkeystone2");

    const std::filesystem::path moved = home.root() / "moved show";
    std::filesystem::rename(show, moved);
    // The rename moved the file along with its folder, but the project path has to be set anew.
    // The cell itself is not touched: its relative path is resolved at play time against the
    // folder valid then.
    services.project = wxFileName::DirName(wxString::FromUTF8(moved.string()));
    cell.action();
    // Stops the test here when nothing was loaded, as the next line reads the first entry.
    ASSERT_EQ(services.keystone_loads.size(), 1u);
    EXPECT_EQ(services.keystone_loads[0], (moved / "maps" / "second act.kvnkeystone2").string());
}

TEST_F(PlaylistKeystoneCellTest, OnlyFilesInsideTheProjectBecomeRelativeAndSavingConvertsThePath) {
    auto& cell = device_cell<kvn_playlistitem_keystone>(grid(), 0, 0, 6);
    // A file beside the project folder keeps its full path: a climbing
    // relative path would not be resolved again.
    const std::filesystem::path outside = home.root() / "other.kvnkeystone2";
    // The file has to exist, so that its place outside the project is the reason for the full path
    // and not its absence.
    std::ofstream(outside) << "<keystone/>";
    cell.choose_file(wxString::FromUTF8(outside.string()));
    EXPECT_EQ(cell.keystone_filename.utf8_string(), outside.string());
    // A file that does not exist stays as chosen; a cancelled dialog keeps
    // the path; "X" clears it.
    cell.choose_file("/nowhere/gone.kvnkeystone2");
    EXPECT_EQ(cell.keystone_filename, "/nowhere/gone.kvnkeystone2");
    // An empty string means different things to the two methods: choose_file ignores it, while
    // apply_path below stores it.
    cell.choose_file(wxString());
    EXPECT_EQ(cell.keystone_filename, "/nowhere/gone.kvnkeystone2");
    cell.apply_path(wxString());
    EXPECT_TRUE(cell.keystone_filename.empty());

    // Set directly, past choose_file, so that the full path is still there when the cell is
    // written.
    cell.keystone_filename = wxString::FromUTF8((show / "maps" / "second act.kvnkeystone2").string());
    // Called for its side effect; the returned text is not needed.
    xml_of(cell);
    EXPECT_EQ(cell.keystone_filename, "maps/second act.kvnkeystone2") << "saving converts the cell's own path";
}

TEST_F(PlaylistKeystoneCellTest, OnlyAPathNamingTheKeystoneKindLoads) {
    auto& cell = device_cell<kvn_playlistitem_keystone>(grid(), 0, 0, 6);
    struct path_row {
        const char* path;
        bool loads;
    };
    // The name of the kind may stand anywhere in the path: the xml file loads because of its
    // folder. Some of these files were never created, so the test looks at the text of the path
    // and not at the disk.
    const path_row rows[] = {
        {"", false},
        {"maps/readme.txt", false},
        {"maps/stage.KVNKEYSTONE2", false},  // the test is case-sensitive
        {"kvnkeystone_files/stage.xml", true},
        {"maps/second act.kvnkeystone2", true},
    };
    for (const path_row& row : rows) {
        services.keystone_loads.clear();
        cell.keystone_filename = row.path;
        cell.action();
        EXPECT_EQ(services.keystone_loads.size(), row.loads ? 1u : 0u) << row.path;
    }
    // A path that does not qualify is passed over silently, without an error message.
    EXPECT_TRUE(errors().empty());
}

// ---- DMX Command --------------------------------------------------------------

class PlaylistDmxCellTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // Has to be set before the receiver is built below, so that it starts with Art-Net
        // switched off.
        cfg->set_bool("/io/dmx/artnet/", "open_artnet", false);
        receivers = std::make_unique<kvn_io_receivers>(io_services, *cfg);
        dmx = std::make_unique<kvn_iodmx>(*receivers, [] { return false; });
        // The cell reaches the receivers through this pointer, which does not own them.
        services.receivers = receivers.get();
    }
    void TearDown() override {
        // The order matters: first the pointer the cells use is cleared, then the DMX receiver
        // goes, then the receivers it was built on. The base class comes last, since the settings
        // they refer to belong to it.
        services.receivers = nullptr;
        dmx.reset();
        receivers.reset();
        playlist_fixture::TearDown();
    }
    // Channels count from 1 and the universe's bytes from 0, so channel 512 is read at index 511.
    int level(int channel) const { return dmx->output_universe(0)[channel - 1]; }

    kvn_io_test::recording_services io_services;
    std::unique_ptr<kvn_io_receivers> receivers;
    std::unique_ptr<kvn_iodmx> dmx;
};

TEST_F(PlaylistDmxCellTest, EveryValueArrivesAsTheSameByte) {
    auto& cell = device_cell<kvn_playlistitem_send_dmx>(grid(), 0, 0, 9);
    cell.dmx_channel = 512;
    // The refusal text further down names a range of 0 to 1, so a byte travels as a fraction. Each
    // of the 256 values is tried because rounding down on the way back could turn single ones into
    // their lower neighbour.
    for (int value = 0; value <= 255; ++value) {
        cell.dmx_value = value;
        cell.action();
        // Stops at the first wrong level instead of repeating the failure for the values after it.
        ASSERT_EQ(level(512), value);
    }
    // The lowest channel with the smallest level above zero, as the counterpart to the upper end
    // tested before.
    cell.dmx_channel = 1;
    cell.dmx_value = 1;
    cell.action();
    EXPECT_EQ(level(1), 1);
    EXPECT_TRUE(dmx->output_changed());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistDmxCellTest, NumbersOutsideTheRangesAreKeptAndRefusedWhenPlayed) {
    struct refused_row {
        int channel;
        int value;
        const char* message;
    };
    // The rows lie right beside the valid ranges: 0 and 513 around the channels 1 to 512, 256 and
    // -1 around the values 0 to 255. The "second index" of the message is the channel.
    const refused_row rows[] = {
        {0, 10, "Send DMX: second index out of range [ 1..512 ]"},
        {513, 10, "Send DMX: second index out of range [ 1..512 ]"},
        {5, 256, "Send DMX: value out of range [ 0..1 ]"},
        {5, -1, "Send DMX: value out of range [ 0..1 ]"},
    };
    auto& cell = device_cell<kvn_playlistitem_send_dmx>(grid(), 0, 0, 9);
    for (const refused_row& row : rows) {
        log.clear();
        reset_error_session();
        // The numbers come in through the file on purpose: loading neither refuses nor corrects
        // them, and the label shows them as they are.
        cell.load_xml(parse("<PlaylistItemSendDmx DMXChannel=\"" + std::to_string(row.channel) + "\" DMXValue=\"" +
                            std::to_string(row.value) + "\"/>")
                          .get(),
                      0);
        cell.update_label();
        EXPECT_EQ(cell.get_text(), "DMX - 1/" + std::to_string(row.channel) + "/" + std::to_string(row.value));
        cell.action();
        EXPECT_TRUE(logged(row.message)) << row.channel << "/" << row.value;
        // A refused value is not pulled into range and sent; channel 5 stays at 0.
        EXPECT_EQ(level(5), 0);
    }
}

// ---- MIDI Command --------------------------------------------------------------

class PlaylistMidiCellTest : public playlist_fixture {
protected:
    // Prepares settings and receivers only. The MIDI receiver is made later by open_outputs,
    // because its devices have to be known first.
    void SetUp() override {
        playlist_fixture::SetUp();
        cfg->remove_section("/midimappings/");
        cfg->set_bool("/io/midi/", "translate_note_on_off", false);
        receivers = std::make_unique<kvn_io_receivers>(io_services, *cfg);
        services.receivers = receivers.get();
    }
    void TearDown() override {
        services.receivers = nullptr;
        // The MIDI receiver is released before the receivers it refers to; after a test that never
        // called open_outputs this does nothing.
        midi.reset();
        receivers.reset();
        playlist_fixture::TearDown();
    }
    // The receiver with the given output devices open.
    void open_outputs(const std::vector<std::string>& names) {
        // The devices have to exist at the port and be named as active in the settings before the
        // receiver is built, since the tests expect its outputs to be open right after
        // construction.
        for (const std::string& name : names) port.devices.push_back(kvn_midi_device{name, false, true});
        cfg->set(kvn_settings::io_midi_devices_active_midi_devices, names);
        midi = std::make_unique<kvn_iomidi>(*receivers, port, targets);
    }
    // Packs a message as the port records it, with the status in the lowest byte. Status 0xB0 with
    // 7 and 100 gives 0x6407B0.
    static std::uint32_t message(int status, int data1, int data2) {
        return static_cast<std::uint32_t>(status | (data1 << 8) | (data2 << 16));
    }

    kvn_io_test::recording_services io_services;
    kvn_midi_test::startup_ended startup;
    // Declared before the MIDI receiver that refers to it, so it is destroyed after it.
    kvn_midi_test::fake_midi_port port;
    kvn_midi_test::recording_targets targets;
    std::unique_ptr<kvn_io_receivers> receivers;
    std::unique_ptr<kvn_iomidi> midi;
};

TEST_F(PlaylistMidiCellTest, EveryValueAndChannelFifteenGoOutExactlyToBothOutputs) {
    open_outputs({"Desk", "Recorder"});
    // The checks below index both outputs, so the test must not go on with fewer.
    ASSERT_EQ(midi->output_count(), 2u);
    auto& cell = device_cell<kvn_playlistitem_send_midi>(grid(), 0, 0, 10);
    cell.controller_number = 7;
    std::vector<std::uint32_t> expected;
    for (int value = 0; value <= 127; ++value) {
        cell.control_value = value;
        EXPECT_TRUE(cell.send());
        // The cell still has channel 0 of a new one. The channel sits in the low four bits of the
        // status, so 0 gives 0xB0 and 15 gives 0xBF.
        expected.push_back(message(0xB0, 7, value));
    }
    cell.midi_channel = 15;
    cell.control_value = 100;
    EXPECT_TRUE(cell.send());
    expected.push_back(message(0xBF, 7, 100));
    // Comparing whole lists also catches a message sent twice, left out or in the wrong order: 129
    // are expected at each output.
    EXPECT_EQ(port.outputs[0]->written, expected);
    EXPECT_EQ(port.outputs[1]->written, expected);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistMidiCellTest, FileValuesBeyondTheRangesNeverPutABadByteOnTheWire) {
    open_outputs({"Desk"});
    auto& cell = device_cell<kvn_playlistitem_send_midi>(grid(), 0, 0, 10);
    // The limits are applied when sending: channel 16 goes out as 15, controller 200 and value 128
    // as 127. Unlimited, 16 added to 0xB0 would make 0xC0, another kind of message, and 128 has
    // the top bit that MIDI keeps for status bytes.
    cell.load_xml(parse("<PlaylistItemSendMIDI MIDIDevice=\"16\" MIDIChannel=\"200\" MIDIValue=\"128\"/>").get(), 0);
    EXPECT_EQ(cell.midi_channel, 16) << "the file's numbers are kept";
    cell.send();
    // The other side of the ranges: each negative number is sent as 0.
    cell.load_xml(parse("<PlaylistItemSendMIDI MIDIDevice=\"-1\" MIDIChannel=\"-5\" MIDIValue=\"-7\"/>").get(), 0);
    cell.send();
    EXPECT_EQ(port.outputs[0]->written, (std::vector<std::uint32_t>{message(0xBF, 127, 127), message(0xB0, 0, 0)}));
}

TEST_F(PlaylistMidiCellTest, WithoutAnOutputTheCueReportsItAndItsOtherCellsStillAct) {
    open_outputs({});
    grid().resize(2, 1);
    device_cell<kvn_playlistitem_send_midi>(grid(), 0, 0, 10);
    // Sits in the next column of the same cue, so that one play covers both cells.
    auto& io = dynamic_cast<kvn_playlistitem_io&>(*grid().set_new_item(kvn_pack_position(1, 0), 5));
    io.io_command = "keyboard (space)";
    grid().set_cue_pointer(0);
    // Plays the whole cue instead of calling the cell, because the point is that the failure in
    // column 0 does not keep column 1 from acting.
    grid().play_func(false);
    EXPECT_TRUE(logged("Send MIDI: No Midi Out Device"));
    EXPECT_EQ(services.events, std::vector<std::string>{"keyboard (space)"});
}

TEST_F(PlaylistMidiCellTest, AFailingOutputIsReportedEvenWhenTheLastOneWrote) {
    open_outputs({"Desk", "Recorder"});
    // Set after opening, so the output exists and fails on writing. It is the first one that
    // fails: a result taken from the last output alone would look like success.
    port.outputs[0]->result = -9993;
    auto& cell = device_cell<kvn_playlistitem_send_midi>(grid(), 0, 0, 10);
    EXPECT_FALSE(cell.send());
    EXPECT_TRUE(logged("Send MIDI: Portaudio Error Code -9993"));
    // The error at the first output does not end the loop; the second one still gets its message.
    EXPECT_EQ(port.outputs[1]->written.size(), 1u);
}

}  // namespace
}  // namespace kvn_playlist_test
