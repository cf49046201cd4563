// The EDID manager's main frame over the fake display library and display
// configuration functions, with scripted dialogs: its controls, the tree and
// its selection rules, the information panel, context menus, the EDID
// source and every command's messages and library calls.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "kvn_display_config_file.h"
#include "kvn_edframe.h"
#include "kvn_edid_item.h"
#include "kvn_edid_item_text.h"
#include "support/kvn_fake_adl_library.h"
#include "support/kvn_fake_display_config_api.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;
using kvn_test::fake_adl_library;
using kvn_test::fake_display_config_api;
using kvn_test::fake_modal_dialogs;

namespace {

// The frame with its context menu recorded instead of popped up; a chosen
// command runs as if picked from it.
class recording_edframe : public kvn_edframe {
public:
    using kvn_edframe::kvn_edframe;

    std::vector<std::string> last_menu;  // "id label", "-" for a separator
    // The command id to pick from the next menu shown; 0 just records the menu.
    int choose = 0;

protected:
    // Replaces the blocking popup. The command is dispatched synchronously through the frame's own
    // event handling, so its effects are complete when right_click() returns.
    void show_context_menu(wxMenu& menu) override {
        last_menu.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            last_menu.push_back(item->IsSeparator()
                                    ? "-"
                                    : std::to_string(item->GetId()) + " " + item->GetItemLabelText().utf8_string());
        if (choose == 0) return;
        wxCommandEvent event(wxEVT_MENU, choose);
        // Cleared before the event is processed, so the choice is used once even if the command
        // leads to another menu. The event already carries the id.
        choose = 0;
        GetEventHandler()->ProcessEvent(event);
    }
};

// Creates or changes the port under a key such as "0:2", or "0:1.1" for a port behind a hub. The
// EDID is filled with 0, 1, 2 and so on, which makes its bytes recognisable. The byte count is not
// checked here, so it must fit the record's EDID array.
void add_connector(fake_adl_library& library, const std::string& key, int edid_bytes, int display_index, int status = 0,
                   int mode = 0) {
    fake_adl_library::port_fixture& port = library.ports[key];
    port.data.connection_type = 10;
    port.data.edid_size = edid_bytes;
    for (int i = 0; i < edid_bytes; ++i) port.data.edid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // The state takes status, mode and display index in this order, which differs from the
    // parameter order, where the display index comes first.
    port.state = {status, mode, display_index};
}

// SetUp fills the fakes but builds no frame. Each test first adjusts the files and fake results it
// needs and then calls make_frame(), because the frame loads the library, scans the connectors and
// lists the folder while it is constructed. Later changes to the fakes still take effect, as the
// frame works on the same objects.
class EdidFrame : public testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        // One GPU: connector 0 with a display and an EDID, a hub on
        // connector 1 with two displays, connector 2 without an EDID.
        adl_.adapters.push_back({0, 1, "", "Board A"});
        adl_.caps[0] = {0, 1, 0, 3, 3};
        add_connector(adl_, "0:0", 128, 2, kvn_adl_status_real_display, 3);
        // Index 2 links three records: the state of port 0:0, this display, and the mode stored
        // under adapter 0 and display 2. That mode later supplies the name suggested for a saved
        // EDID.
        adl_.displays[0] = {{2, 0, kvn_adl_display_connected | kvn_adl_display_mapped}};
        adl_.modes[{0, 2}] = {{0, 0, 1920, 1080, 32, 59.94f}};
        fake_adl_library::port_fixture& hub = adl_.ports["0:1"];
        hub.data.connection_type = kvn_adl_connection_type_mst;
        hub.data.downstream_ports = 2;
        // Bits 0 and 1 are set, one for each of the hub's two ports added below.
        hub.data.active_connections = 0x03;
        // Connectors 1.1 and 1.2 have no display, index -1, and differ in EDID size and emulation
        // mode. The tests use these differences to tell which record was used.
        add_connector(adl_, "0:1.1", 256, -1, 0, 0);
        add_connector(adl_, "0:1.2", 128, -1, 0, 3);
        add_connector(adl_, "0:2", 0, -1);
    }
    void TearDown() override {
        // A frame that closed itself is already queued for deletion. The pointer is null when
        // SetUp skipped or a test never built a frame.
        if (frame_ && !wxPendingDelete.Member(frame_)) frame_->Destroy();
        // Runs the queued deletion now, while the fakes that the frame refers to still exist; they
        // are destroyed with the fixture right after TearDown.
        if (wxTheApp) wxTheApp->ProcessIdle();
    }

    void make_frame() {
        // The last service stands in for opening a folder: it notes the path in opened_ and
        // reports success. The frame keeps working with members of this fixture, so it must not
        // outlive the test.
        kvn_edframe_services services{adl_, display_, dialogs_, folder_, [this](const wxString& folder) {
                                          opened_.push_back(folder);
                                          return true;
                                      }};
        frame_ = new recording_edframe(std::move(services));
    }

    // Searches depth first and returns the first item with this exact label, or an invalid id when
    // there is none. An invalid start means the root. Tests look items up afresh because a rebuild
    // of the tree makes earlier ids unusable.
    wxTreeItemId find(const wxString& label, wxTreeItemId from = wxTreeItemId()) {
        wxTreeCtrl& tree = *frame_->tree();
        if (!from.IsOk()) from = tree.GetRootItem();
        if (tree.GetItemText(from) == label) return from;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk();
             child = tree.GetNextChild(from, cookie)) {
            const wxTreeItemId found = find(label, child);
            if (found.IsOk()) return found;
        }
        return wxTreeItemId();
    }

    // Writes the subtree in display order, one line an item: two spaces for each level, the label,
    // and the picture index in brackets. A connector directly under the GPU is at depth 2 and
    // gives "    Connector 0 (4)".
    std::string tree_shape(wxTreeItemId from = wxTreeItemId(), int depth = 0) {
        wxTreeCtrl& tree = *frame_->tree();
        if (!from.IsOk()) from = tree.GetRootItem();
        std::string text = std::string(static_cast<std::size_t>(2 * depth), ' ') +
                           tree.GetItemText(from).utf8_string() + " (" + std::to_string(tree.GetItemImage(from)) +
                           ")\n";
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk();
             child = tree.GetNextChild(from, cookie))
            text += tree_shape(child, depth + 1);
        return text;
    }

    void right_click(const wxString& label, int choose = 0) {
        frame_->choose = choose;
        // Needed here as well as in show_context_menu(): hubs and boards show no menu, and the
        // entries of an earlier click would otherwise still be there.
        frame_->last_menu.clear();
        wxTreeEvent event(wxEVT_TREE_ITEM_RIGHT_CLICK, frame_->tree(), find(label));
        // Calls the handler directly, so no mouse position or visible item is needed.
        frame_->OnTreeItemRightClick(event);
    }

    // The tree allows multiple selection, so this adds to what is selected. Tests that need a
    // single item call UnselectAll() first.
    void select(const wxString& label) { frame_->tree()->SelectItem(find(label)); }

    // Runs a handler directly with an empty event. It does not look at the button, so a command
    // runs even while its button is disabled; the tests check the enabled state separately.
    void command(void (kvn_edframe::*handler)(wxCommandEvent&)) {
        wxCommandEvent event;
        (frame_->*handler)(event);
    }

    // Joins caption and message as "Error: ...", so one comparison covers the number, order and
    // wording of the boxes shown so far.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& box : dialogs_.boxes())
            texts.push_back(box.caption.utf8_string() + ": " + box.message.utf8_string());
        return texts;
    }

    // Each build of the tree asks the library once for its number of adapters, so this counts the
    // builds since adl_.calls was last cleared.
    int scans() const {
        return static_cast<int>(std::count(adl_.calls.begin(), adl_.calls.end(), "NumberOfAdapters_Get"));
    }

    // Returns the arguments of the matching calls in call order: "ConnectionData_Set 0:0 256"
    // gives "0:0 256" for the prefix "ConnectionData_Set ". The trailing space in a prefix keeps
    // longer function names out.
    std::vector<std::string> calls_starting(const std::string& prefix) const {
        std::vector<std::string> found;
        // rfind with position 0 can match just at the start of the text, which makes it a prefix
        // test.
        for (const std::string& call : adl_.calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
        return found;
    }

    std::vector<std::string> rows(wxListBox* list) const {
        std::vector<std::string> names;
        for (unsigned i = 0; i < list->GetCount(); ++i) names.push_back(list->GetString(i).utf8_string());
        // Sorted, so the expectations do not depend on the order in which the files were listed.
        std::sort(names.begin(), names.end());
        return names;
    }

    kvn_test::temp_home home_;
    fake_adl_library adl_;
    fake_display_config_api display_;
    fake_modal_dialogs dialogs_;
    // Built from home_, which must stay declared earlier. This is just a path: a test that wants
    // files in the list creates the folder before make_frame().
    fs::path folder_ = home_.root() / "share" / "KVN_EDID_MGR";
    std::vector<wxString> opened_;
    recording_edframe* frame_ = nullptr;
};

TEST_F(EdidFrame, WithoutALibraryItSaysSoAndCloses) {
    // Both libraries must be made unavailable before the frame exists, since loading happens in
    // its constructor. The output capture starts early for the same reason.
    adl_.loadable.clear();
    display_.loads = false;
    testing::internal::CaptureStdout();
    make_frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load ADL library\n");
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Hardware");
    EXPECT_EQ(dialogs_.boxes()[0].message,
              "This system cannot emulate EDID.\nYou need a EDID-Emulation capable hardware like AMD Fire Pro.");
    EXPECT_EQ(dialogs_.boxes()[0].style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(dialogs_.boxes()[0].parent, nullptr);
    // Closed: the toolkit deletes it when it next idles.
    EXPECT_TRUE(wxPendingDelete.Member(frame_));
    EXPECT_FALSE(frame_->has_hardware());
    EXPECT_FALSE(frame_->save_display_button()->IsEnabled());
    EXPECT_FALSE(frame_->display_list()->IsEnabled());
}

TEST_F(EdidFrame, ShowsTheConnectorTreeAndTheSavedFiles) {
    fs::create_directories(folder_);
    // The extension decides where a file appears: .edid in one list, .display in the other, and
    // notes.txt in neither. The names are listed without their extension.
    kvn_test::write_file(folder_ / "Projector A.edid", std::string(128, '\1'));
    kvn_test::write_file(folder_ / "Stage.display", encode_display_layout({}));
    kvn_test::write_file(folder_ / "notes.txt", "x");
    make_frame();
    EXPECT_EQ(frame_->GetTitle(), "Kovanta Tessaro EDID Manager");
    EXPECT_EQ(frame_->GetName(), "frame");
    EXPECT_EQ(frame_->GetSize(), wxSize(1024, 838));
    EXPECT_EQ(frame_->GetMinSize(), wxSize(1024, 800));
    EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(0), "AMD Adapter found");
    EXPECT_EQ(frame_->GetStatusBar()->GetName(), "status_line");
    EXPECT_EQ(frame_->tree()->GetName(), "treeCtrl");
    EXPECT_EQ(frame_->information()->GetName(), "text");
    EXPECT_EQ(frame_->edid_list()->GetName(), "listBox");
    EXPECT_EQ(frame_->persistence_check()->GetName(), "check");
    EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabelText(0), "File");
    EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabelText(1), "EDID");
    // Pictures 3 and 4 follow the emulation mode, not the EDID: connector 1.1 has a 256-byte EDID
    // but mode 0 and gets the open socket, while 1.2 has mode 3 and gets the filled one although
    // no display is attached.
    EXPECT_EQ(tree_shape(),
              "Tessaro (0)\n  Board A (1)\n    Connector 0 (4)\n    MST 1 (2)\n      Connector 1.1 (3)\n"
              "      Connector 1.2 (4)\n    Connector 2 (3)\n");
    EXPECT_EQ(frame_->tree()->GetImageList()->GetImageCount(), 6);
    int width = 0;
    int height = 0;
    frame_->tree()->GetImageList()->GetSize(0, width, height);
    EXPECT_EQ(wxSize(width, height), wxSize(48, 48));
    // The middle of each picture: the root's blue disc, the GPU's green
    // board, the hub's orange box, an open socket, a filled one, the
    // source's light arrow.
    struct picture_middle {
        int index;
        int red, green, blue;  // -1: transparent
    };
    const picture_middle middles[] = {{0, 0x2E, 0x6F, 0xB7}, {1, 0x2E, 0x8B, 0x3E}, {2, 0xD9, 0x78, 0x2E},
                                      {3, -1, -1, -1},       {4, 0x6A, 0x6A, 0x6A}, {5, 0xF0, 0xF0, 0xF0}};
    for (const picture_middle& m : middles) {
        SCOPED_TRACE(m.index);
        const wxImage image = frame_->tree()->GetImageList()->GetBitmap(m.index).ConvertToImage();
        if (m.red < 0) {
            // Stops here when the picture has neither mask nor alpha, because there would be no
            // transparency to query.
            ASSERT_TRUE(image.HasAlpha() || image.HasMask());
            EXPECT_TRUE(image.IsTransparent(24, 24));
            continue;
        }
        EXPECT_FALSE(image.IsTransparent(24, 24));
        // The tolerance of 8 allows for small colour changes when the bitmap is drawn and
        // converted. Pixel 24, 24 is the middle of the 48 by 48 picture.
        EXPECT_NEAR(image.GetRed(24, 24), m.red, 8);
        EXPECT_NEAR(image.GetGreen(24, 24), m.green, 8);
        EXPECT_NEAR(image.GetBlue(24, 24), m.blue, 8);
    }
    EXPECT_TRUE(frame_->tree()->IsExpanded(find("MST 1")));
    EXPECT_EQ(rows(frame_->edid_list()), std::vector<std::string>{"Projector A"});
    EXPECT_EQ(rows(frame_->display_list()), std::vector<std::string>{"Stage"});
    EXPECT_FALSE(frame_->apply_source_button()->IsEnabled());
    EXPECT_FALSE(frame_->apply_display_button()->IsEnabled());
    EXPECT_TRUE(frame_->persistence_check()->GetValue());
    EXPECT_EQ(calls_starting("GlobalEDIDPersistence_Get "), std::vector<std::string>{"1 1"});
    EXPECT_TRUE(dialogs_.boxes().empty());
}

TEST_F(EdidFrame, MakesAMissingDataFolderPrivate) {
    make_frame();
    ASSERT_TRUE(fs::is_directory(folder_));
    // The new folder is open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(rows(frame_->edid_list()).empty());
    EXPECT_TRUE(rows(frame_->display_list()).empty());
}

TEST_F(EdidFrame, AFailedPersistenceQueryIsToldAndLeavesTheBoxClear) {
    // Set before make_frame(), because the persistence state is queried while the frame is built.
    adl_.persistence_get_result = 4;
    make_frame();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: Can't get global edid persistence.\r\nErrorCode: 4"});
    EXPECT_EQ(dialogs_.boxes()[0].style, wxOK | wxICON_ERROR);
    EXPECT_FALSE(frame_->persistence_check()->GetValue());
}

TEST_F(EdidFrame, SelectsOnlyConnectorsThatAreNotTheSource) {
    make_frame();
    // A marker text that shows whether a selection touched the information panel.
    frame_->information()->SetValue("before");
    struct selection_case {
        const char* label;
        bool selected;
        // An empty text means the panel must be cleared, and "before" means it must be left alone,
        // as for the root.
        const char* panel;  // null: the item's description
    };
    const selection_case cases[] = {
        {"Tessaro", true, "before"}, {"Board A", false, ""}, {"MST 1", false, ""}, {"Connector 1.1", true, nullptr}};
    for (const selection_case& c : cases) {
        SCOPED_TRACE(c.label);
        // The selection adds up, so the previous row's item has to be dropped first.
        frame_->tree()->UnselectAll();
        if (c.panel && *c.panel) frame_->information()->SetValue(c.panel);
        select(c.label);
        EXPECT_EQ(frame_->tree()->IsSelected(find(c.label)), c.selected);
        // The expected text comes from the kvn_edid_item that the tree holds as the item's data,
        // so this checks the link from tree to panel; the wording itself is checked by
        // EdidPanelText.
        const wxString expected = c.panel ? wxString(c.panel)
                                          : wxString(edid_item_description(*static_cast<kvn_edid_item*>(
                                                frame_->tree()->GetItemData(find(c.label)))));
        EXPECT_EQ(frame_->information()->GetValue(), expected);
    }
    // Several connectors at once.
    select("Connector 0");
    select("Connector 2");
    wxArrayTreeItemIds selected;
    // Three, because Connector 1.1 is still selected from the last row of the table.
    EXPECT_EQ(frame_->tree()->GetSelections(selected), 3u);
    // The source is not selectable.
    right_click("Connector 1.2", kvn_edid_id_toggle_source);
    select("Connector 1.2");
    EXPECT_FALSE(frame_->tree()->IsSelected(find("Connector 1.2")));
}

// One connector state and the full panel text it must produce. The state lists status bits,
// emulation mode and display index, in that order.
struct panel_case {
    const char* name;
    kvn_adl_connection_state state;
    int mode_count;
    int edid_bytes;
    std::string text;
};

// Needs no display: the item is filled by hand and passed straight to edid_item_description().
class EdidPanelText : public testing::TestWithParam<panel_case> {};

TEST_P(EdidPanelText, DescribesTheItem) {
    kvn_edid_item item;
    item.name = "Connector 3";
    item.connection_state = GetParam().state;
    item.display_mode_count = GetParam().mode_count;
    // Filled in for each case, so the cases with a mode count of 0 prove that the count decides
    // whether position and resolution appear.
    item.display_mode = {-1920, 8, 1920, 1200, 24, 60.0f};
    item.connection_data.edid_size = GetParam().edid_bytes;
    for (int i = 0; i < GetParam().edid_bytes; ++i)
        item.connection_data.edid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xF0 + i);
    EXPECT_EQ(edid_item_description(item), GetParam().text);
}

// Builds the expected dump with sixteen bytes a line, colons between them and a line break after
// each sixteenth byte.
std::string edid_lines_of_128() {
    std::string text;
    for (int i = 0; i < 128; ++i) {
        char digits[3];
        // The mask keeps the value to two hex digits, which with the terminating zero just fill
        // the three-byte buffer.
        std::snprintf(digits, sizeof digits, "%02X", (0xF0 + i) & 0xFF);
        text += digits;
        // Byte 127 also ends a row of sixteen, but the dump has no line break after its last byte.
        if (i != 127) text += (i % 16 == 15) ? "\n" : ":";
    }
    return text;
}

// Status bit 1 wins over 4, and 4 wins over 8: 1 | 4 reads as a real display and 4 | 8 as an
// emulated one. With no bit set the status stays empty and the emulation text follows on the same
// line. Index -1 means no display, while index 0 is a valid one. Modes 0 to 3 have their own
// wording, and 9 falls to "Unknown".
INSTANTIATE_TEST_SUITE_P(
    Texts, EdidPanelText,
    testing::Values(
        panel_case{"no_display", {0, 0, -1}, 0, 0, "Connector 3\n\nNo Display Connected\nEmulation : OFF\n\n\n"},
        panel_case{"real",
                   {1 | 4, 1, 0},
                   0,
                   0,
                   "Connector 3\n\nDisplay Index : 0\nDisplay Status : Real Display Connected\n"
                   "Emulation : When Display connected\n\n\n"},
        panel_case{"emulated",
                   {4 | 8, 2, 7},
                   0,
                   0,
                   "Connector 3\n\nDisplay Index : 7\nDisplay Status : Emulated Display is Used\n"
                   "Emulation : When Display Disconnected\n\n\n"},
        panel_case{"last_active",
                   {8, 3, 1},
                   0,
                   0,
                   "Connector 3\n\nDisplay Index : 1\nDisplay Status : Last Active Display is Used\n"
                   "Emulation : Always\n\n\n"},
        panel_case{"no_status_unknown_mode",
                   {0, 9, 1},
                   0,
                   0,
                   "Connector 3\n\nDisplay Index : 1\nDisplay Status : Emulation : Unknown\n\n\n"},
        panel_case{"with_mode_and_edid",
                   {1, 3, 2},
                   4,
                   17,
                   "Connector 3\n\nDisplay Index : 2\nDisplay Status : Real Display Connected\nEmulation : Always\n\n"
                   "Position : -1920, 8\nResolution : 1920, 1200\nColourDepth : 24bit\n\n"
                   "F0:F1:F2:F3:F4:F5:F6:F7:F8:F9:FA:FB:FC:FD:FE:FF\n00"},
        panel_case{"edid_of_128_bytes",
                   {0, 0, -1},
                   0,
                   128,
                   "Connector 3\n\nNo Display Connected\nEmulation : OFF\n\n\n" + edid_lines_of_128()}),
    [](const testing::TestParamInfo<panel_case>& info) { return std::string(info.param.name); });

TEST_F(EdidFrame, OffersTheContextMenuOfConnectorsOnly) {
    make_frame();
    right_click("Connector 0");
    EXPECT_EQ(frame_->last_menu, (std::vector<std::string>{"7999 Use as EDID source for other connectors", "-",
                                                           "8001 Add EDID to EDID list", "-", "8002 Reset EDID"}));
    // Connector 2 has an EDID size of 0, so there is nothing to use as a source or to save, and
    // just the reset remains.
    right_click("Connector 2");
    EXPECT_EQ(frame_->last_menu, std::vector<std::string>{"8002 Reset EDID"});
    right_click("MST 1");
    EXPECT_TRUE(frame_->last_menu.empty());
    right_click("Board A");
    EXPECT_TRUE(frame_->last_menu.empty());
}

TEST_F(EdidFrame, TogglesTheEdidSource) {
    fs::create_directories(folder_);
    kvn_test::write_file(folder_ / "A.edid", std::string(128, '\1'));
    make_frame();
    // A file and a connector are selected first, so the test can see that making the connector the
    // source drops both selections.
    frame_->edid_list()->SetSelection(0);
    select("Connector 0");
    right_click("Connector 0", kvn_edid_id_toggle_source);
    // The id may be kept here because toggling changes the item in place; the tree is not rebuilt
    // until the rescan at the end.
    const wxTreeItemId source = find("Connector 0");
    EXPECT_EQ(frame_->source_item(), source);
    EXPECT_EQ(frame_->tree()->GetItemImage(source), 5);
    EXPECT_FALSE(frame_->tree()->IsSelected(source));
    // The source is either a saved file or a connector. While a connector is chosen the list is
    // locked, and the apply button no longer depends on a file selection.
    EXPECT_FALSE(frame_->edid_list()->IsEnabled());
    EXPECT_EQ(frame_->edid_list()->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(frame_->apply_source_button()->IsEnabled());

    right_click("Connector 0");
    EXPECT_EQ(frame_->last_menu.front(), "7999 Deselect as EDID source");
    right_click("Connector 0", kvn_edid_id_toggle_source);
    EXPECT_FALSE(frame_->source_item().IsOk());
    // Deselecting restores the connector's own picture, 4, in place of the source picture 5.
    EXPECT_EQ(frame_->tree()->GetItemImage(source), 4);
    EXPECT_TRUE(frame_->edid_list()->IsEnabled());
    EXPECT_FALSE(frame_->apply_source_button()->IsEnabled());

    // A rebuild forgets the source.
    right_click("Connector 1.2", kvn_edid_id_toggle_source);
    command(&kvn_edframe::OnRescan);
    EXPECT_FALSE(frame_->source_item().IsOk());
}

TEST_F(EdidFrame, AppliesAMissingFileToThreeTargetsWithOneErrorEach) {
    fs::create_directories(folder_);
    kvn_test::write_file(folder_ / "Gone.edid", std::string(128, '\1'));
    make_frame();
    // Removed after the frame has listed it, so the list still offers a file that can no longer be
    // read.
    fs::remove(folder_ / "Gone.edid");
    frame_->edid_list()->SetSelection(0);
    select("Connector 0");
    select("Connector 1.1");
    select("Connector 2");
    const int scans_before = scans();
    command(&kvn_edframe::OnApplySourceEdid);
    const std::string error = "Error: Can't load edid from selected File.";
    // The load fails separately for each of the three targets, and a failure does not end the
    // loop. The closing advice still appears, once.
    EXPECT_EQ(box_texts(), (std::vector<std::string>{error, error, error,
                                                     "Message: If you don't see any changes,\nplease log off and "
                                                     "on.\nDO NOT RESTART!"}));
    EXPECT_TRUE(calls_starting("ConnectionData_Set ").empty());
    // One rebuild follows the whole batch, not one for each target.
    EXPECT_EQ(scans(), scans_before + 1);
}

TEST_F(EdidFrame, AppliesAFileOrTheSourceToTheSelectedConnectors) {
    fs::create_directories(folder_);
    kvn_test::write_file(folder_ / "Wide.edid", std::string(256, '\2'));
    make_frame();
    frame_->edid_list()->SetSelection(0);
    select("Connector 0");
    select("Connector 2");
    command(&kvn_edframe::OnApplySourceEdid);
    // The size 256 is that of the file. Connector 0 had 128 bytes and connector 2 none, so the
    // targets' own EDIDs were not written back.
    EXPECT_EQ(calls_starting("ConnectionData_Set "), (std::vector<std::string>{"0:0 256", "0:2 256"}));
    // Each target is also switched to mode 3, which the panel describes as "Always".
    EXPECT_EQ(calls_starting("EmulationMode_Set "), (std::vector<std::string>{"0:0 3", "0:2 3"}));
    ASSERT_EQ(adl_.applied.size(), 2u);
    EXPECT_EQ(adl_.applied[0].edid[0], 2);
    EXPECT_EQ(adl_.applied[0].connection_type, 10);  // the target's own record, EDID replaced

    // Drops the calls of the first apply, so the next expectations see the second one alone.
    adl_.calls.clear();
    right_click("Connector 1.1", kvn_edid_id_toggle_source);
    select("Connector 1.2");
    command(&kvn_edframe::OnApplySourceEdid);
    // Connector 1.2 has 128 bytes of its own, so 256 shows that the data came from the source 1.1.
    // A single entry also shows that the earlier targets did not stay selected after the rebuild.
    EXPECT_EQ(calls_starting("ConnectionData_Set "), std::vector<std::string>{"0:1.2 256"});
    EXPECT_EQ(box_texts().back(), "Message: If you don't see any changes,\nplease log off and on.\nDO NOT RESTART!");
}

TEST_F(EdidFrame, AsksForTargetsAndASourceFirst) {
    fs::create_directories(folder_);
    kvn_test::write_file(folder_ / "A.edid", std::string(128, '\1'));
    make_frame();
    // Neither target nor source is chosen here, and the message is about targets: they are checked
    // first.
    command(&kvn_edframe::OnApplySourceEdid);
    select("Connector 0");
    const int scans_before = scans();
    command(&kvn_edframe::OnApplySourceEdid);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"Message: Please select EDID targets first",
                                                     "Message: Please select an EDID source first"}));
    // Both refusals return before the tree is rebuilt.
    EXPECT_EQ(scans(), scans_before);
    // Only the root selected: nothing applied, yet rebuilt and advised.
    frame_->tree()->UnselectAll();
    select("Tessaro");
    frame_->edid_list()->SetSelection(0);
    command(&kvn_edframe::OnApplySourceEdid);
    EXPECT_TRUE(calls_starting("ConnectionData_Set ").empty());
    EXPECT_EQ(scans(), scans_before + 1);
    EXPECT_EQ(box_texts().back(), "Message: If you don't see any changes,\nplease log off and on.\nDO NOT RESTART!");
}

TEST_F(EdidFrame, ResetsConnectorsButNotHubs) {
    make_frame();
    command(&kvn_edframe::OnResetAllEdid);
    // The hub itself, 0:1, is missing from the calls, while both connectors behind it are reset.
    EXPECT_EQ(calls_starting("ConnectionData_Remove "), (std::vector<std::string>{"0:0", "0:1.1", "0:1.2", "0:2"}));
    // Also restarts the count behind scans(), so the single scan expected below belongs to the
    // context menu's reset.
    adl_.calls.clear();
    right_click("Connector 2", kvn_edid_id_reset_edid);
    EXPECT_EQ(calls_starting("ConnectionData_Remove "), std::vector<std::string>{"0:2"});
    EXPECT_EQ(scans(), 1);
    // Without a context item there is nothing to reset.
    command(&kvn_edframe::OnResetEdid);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Message: Please select an EDID item first"});
}

TEST_F(EdidFrame, SwitchesGlobalPersistence) {
    make_frame();
    struct persistence_case {
        bool ticked;
        int result;
        std::vector<std::string> boxes;
    };
    // Result 2 counts as changed but needing a mode change and has its own message; 5 is reported
    // as a failure with its code.
    const persistence_case cases[] = {
        {false, 0, {}},
        {true, 2, {"Error: Global edid persistence changed, but need mode change."}},
        {false, 5, {"Error: Can't change global edid persistence.\r\nErrorCode: 5"}},
    };
    for (const persistence_case& c : cases) {
        const std::size_t before = dialogs_.boxes().size();
        adl_.persistence_set_result = c.result;
        frame_->persistence_check()->SetValue(c.ticked);
        command(&kvn_edframe::OnGlobalEdidPersistence);
        const std::vector<std::string> texts = box_texts();
        // Compares just the boxes added by this row, as the list keeps growing over the loop.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()), c.boxes);
        // The tick stays as the user set it, even when the library reports an error.
        EXPECT_EQ(frame_->persistence_check()->GetValue(), c.ticked);
    }
    EXPECT_EQ(calls_starting("GlobalEDIDPersistence_Set "), (std::vector<std::string>{"0", "1", "0"}));
}

TEST_F(EdidFrame, SavesAConnectorsEdidUnderASafeName) {
    make_frame();
    // The answer has to be queued before the command, because the name dialog is answered while
    // right_click() is still running.
    dialogs_.enter_text("Stage left");
    right_click("Connector 0", kvn_edid_id_add_edid);
    ASSERT_EQ(dialogs_.text_entries().size(), 1u);
    EXPECT_EQ(dialogs_.text_entries()[0].message, "Insert name for EDID");
    EXPECT_EQ(dialogs_.text_entries()[0].caption, "Insert name for EDID");
    // The suggested name comes from the display's current mode, with the rate cut to a whole
    // number: 59.94 becomes 59.
    EXPECT_EQ(dialogs_.text_entries()[0].value, "EDID 1920x1080 32bit 59FPS");
    EXPECT_EQ(kvn_test::read_file(folder_ / "Stage left.edid").size(), 128u);
    EXPECT_EQ(rows(frame_->edid_list()), std::vector<std::string>{"Stage left"});

    dialogs_.cancel_text_entry();
    // Connector 1.1 has no display, so its suggested name is made of zeros. Cancelling the dialog
    // saves nothing and is not reported as an error.
    right_click("Connector 1.1", kvn_edid_id_add_edid);
    EXPECT_EQ(dialogs_.text_entries()[1].value, "EDID 0x0 0bit 0FPS");
    EXPECT_TRUE(dialogs_.boxes().empty());

    // Names that are empty, contain a path separator or control character, or mean a folder
    // themselves. Each must give exactly one message and no file.
    for (const char* name : {"", "../x", "a/b", "..", ".", "tab\there", "back\\slash"}) {
        SCOPED_TRACE(name);
        const std::size_t before = dialogs_.boxes().size();
        dialogs_.enter_text(name);
        right_click("Connector 0", kvn_edid_id_add_edid);
        ASSERT_EQ(dialogs_.boxes().size(), before + 1);
        EXPECT_EQ(dialogs_.boxes().back().message,
                  "Can't save edid to selected File.\nDon't use symbols in filenames.");
    }
    // Where "../x" would have ended up if the name had been joined to the folder unchecked.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "x.edid"));
    EXPECT_EQ(rows(frame_->edid_list()), std::vector<std::string>{"Stage left"});
}

TEST_F(EdidFrame, DeletesEdidFilesAndShowsTheFolder) {
    fs::create_directories(folder_);
    kvn_test::write_file(folder_ / "A.edid", std::string(128, '\1'));
    make_frame();
    command(&kvn_edframe::OnDeleteEdid);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Message: Please select an EDID item first"});
    frame_->edid_list()->SetSelection(0);
    // SetSelection() in code sends no event in wxWidgets, so the handler that enables the button
    // is called by hand.
    command(&kvn_edframe::OnEdidListSelect);
    EXPECT_TRUE(frame_->apply_source_button()->IsEnabled());
    command(&kvn_edframe::OnDeleteEdid);
    EXPECT_FALSE(fs::exists(folder_ / "A.edid"));
    EXPECT_TRUE(rows(frame_->edid_list()).empty());
    // With the file gone the refreshed list has no selection, so the apply button is disabled
    // again.
    EXPECT_FALSE(frame_->apply_source_button()->IsEnabled());
    command(&kvn_edframe::OnShowEdidFolder);
    EXPECT_EQ(opened_, std::vector<wxString>{wxString(folder_.string())});
}

TEST_F(EdidFrame, SavesAppliesAndDeletesDisplayConfigurations) {
    // One path and two modes make the first file 8 + 72 + 128 = 208 bytes long.
    display_.paths = {kvn_display_config_path{}};
    display_.modes = {kvn_display_config_mode{}, kvn_display_config_mode{}};
    make_frame();
    dialogs_.enter_text("Show");
    command(&kvn_edframe::OnSaveDisplayConfig);
    EXPECT_EQ(dialogs_.text_entries()[0].message, "Insert name for Display Configuration");
    EXPECT_EQ(dialogs_.text_entries()[0].value, "Display Configuration 0");
    EXPECT_EQ(kvn_test::read_file(folder_ / "Show.display").size(), 8u + 72u + 2 * 64u);
    EXPECT_EQ(rows(frame_->display_list()), std::vector<std::string>{"Show"});

    // The same name again replaces the file.
    display_.modes.clear();
    dialogs_.enter_text("Show");
    command(&kvn_edframe::OnSaveDisplayConfig);
    // The suggested number was 0 with no saved configuration and is 1 now that one exists.
    EXPECT_EQ(dialogs_.text_entries()[1].value, "Display Configuration 1");
    EXPECT_EQ(kvn_test::read_file(folder_ / "Show.display").size(), 8u + 72u);

    display_.query_result = 87;
    dialogs_.enter_text("Other");
    command(&kvn_edframe::OnSaveDisplayConfig);
    // The query works again, so the next failure can come from the name alone.
    display_.query_result = 0;
    dialogs_.enter_text("../Other");
    command(&kvn_edframe::OnSaveDisplayConfig);
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "Other.display"));
    // The full list of boxes so far: the two successful saves showed none.
    EXPECT_EQ(box_texts(), (std::vector<std::string>{
                               "Error: Can't query current display config.\r\nErrorCode: 87",
                               "Error: Can't save display config to selected File.\nDon't use symbols in filenames."}));

    command(&kvn_edframe::OnApplyDisplayConfig);
    EXPECT_EQ(box_texts().back(), "Message: Please select a display config first");
    frame_->display_list()->SetSelection(0);
    command(&kvn_edframe::OnDisplayListSelect);
    EXPECT_TRUE(frame_->apply_display_button()->IsEnabled());
    command(&kvn_edframe::OnApplyDisplayConfig);
    ASSERT_EQ(display_.sets.size(), 1u);
    EXPECT_EQ(display_.sets[0].flags, 0x6A0u);
    // The set function is still called and the call recorded, but its error code has to reach the
    // user.
    display_.set_result = 1610;
    command(&kvn_edframe::OnApplyDisplayConfig);
    EXPECT_EQ(box_texts().back(), "Error: Can't set display config.\r\nErrorCode: 1610");
    // The four bytes claim 65535 paths with no record behind them, so loading refuses the file.
    kvn_test::write_file(folder_ / "Show.display", std::string("\xFF\xFF\x00\x00", 4));
    command(&kvn_edframe::OnApplyDisplayConfig);
    EXPECT_EQ(box_texts().back(), "Error: Can't load display config from selected File.");
    // The second entry is the call that returned 1610; the unreadable file added no third one.
    EXPECT_EQ(display_.sets.size(), 2u);

    // Deleting without a selection must show a message and leave the file, which the next step
    // then deletes.
    frame_->display_list()->SetSelection(wxNOT_FOUND);
    command(&kvn_edframe::OnDeleteDisplayConfig);
    EXPECT_EQ(box_texts().back(), "Message: Please select an Display item first");
    frame_->display_list()->SetSelection(0);
    command(&kvn_edframe::OnDeleteDisplayConfig);
    EXPECT_FALSE(fs::exists(folder_ / "Show.display"));
    EXPECT_TRUE(rows(frame_->display_list()).empty());
}

}  // namespace
