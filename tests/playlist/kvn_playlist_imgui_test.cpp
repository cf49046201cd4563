// The Playlist tab drawn with ImGui into a GL canvas under Xvfb, with
// pointer and keys fed per frame: the cells' colours, the context menu,
// "Playlist Size", the rows and columns in view of the largest grid, Delete
// over a grid, a none cell's empty panel, the settings panel's widths and
// undo commit, a trigger's and an Auto Step's progress bars, and the tabs
// of the jump cells' panels.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_advance.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/kvn_playlist_file.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"

namespace kvn_playlist_test {
namespace {

// Size of the canvas and of the panel drawn on it. Some tests depend on it: 900 pixels hold two
// grids side by side, or fewer than ten columns at zoom 1.
constexpr int tab_width = 900;
constexpr int tab_height = 700;

// Drives the playlist through ImGui as a user would: a test sets pointer and keys, draws a frame,
// and reads back pixels, ImGui's internal state or the playlist. Input takes effect when the next
// frame is drawn, and cell rectangles are those of the last frame that drew the cell, so a frame
// has to come before either is used.
class PlaylistImguiTest : public kvn_test::imgui_gl_test {
protected:
    PlaylistImguiTest() : imgui_gl_test(tab_width, tab_height) {}
    void SetUp() override {
        // The base goes first, since ImGui::GetIO below needs a current ImGui context.
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGuiIO& io = ImGui::GetIO();
        // Maps each ImGui key to the index of the same number, so that tests can set
        // KeysDown[ImGuiKey_A] directly without a table of platform key codes.
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        // Outside the canvas, so nothing is hovered until a test moves the pointer. Tests use the
        // same point to take it away again.
        io.MousePos = ImVec2(-100.0f, -100.0f);
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    // The playlist and the main frame go while the base's drawing set-up still stands; the base is
    // torn down last.
    void TearDown() override {
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }

    // One frame of the tab, drawn; the pointer and buttons as given.
    void frame(ImVec2 pointer, bool left = false, bool right = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = left;
        io.MouseDown[1] = right;
        // The panel starts at (0, 0) and covers the whole canvas, so a cell's rectangle can be
        // used directly as coordinates for pixel_at.
        frame_over({20, 20, 20, 255}, [&] { playlist->draw_panel(kvn_rect(0, 0, tab_width, tab_height)); });
    }
    // Takes three frames, hover, press and release, because ImGui finds clicks by comparing the
    // button with the frame before and needs the item hovered when the press arrives. Exactly one
    // button goes down: the right one if right is set, otherwise the left. The pointer stays where
    // it clicked.
    void click(ImVec2 at, bool right = false) {
        frame(at);
        frame(at, !right, right);
        frame(at);
    }
    // Uses the rectangle from the cell's last drawing, stored as left, top, right, bottom. Draw a
    // frame after a resize before calling this, and use it for cells in view.
    ImVec2 cell_centre(std::uint32_t column, std::uint32_t cue) const {
        const auto& r = grid().get_item(kvn_pack_position(column, cue))->get_cell_rect();
        return ImVec2((r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
    }
    // The open window whose name begins with prefix (the last one found).
    static ImGuiWindow* open_window(const std::string& prefix) {
        // Taking the last match matters for nested menus: their windows share the prefix
        // "##Menu_", and the one opened latest is wanted. Without a match the result is null,
        // which hover_item accepts.
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            // Active windows are those submitted in the latest frame, so menus that have closed
            // are passed over. rfind with position 0 matches at the very start of the name and
            // nowhere else.
            if (window->Active && std::string(window->Name).rfind(prefix, 0) == 0) found = window;
        }
        return found;
    }
    // Moves the pointer down the window until the item of that label is
    // hovered; where it was hovered, if anywhere.
    std::optional<ImVec2> hover_item(ImGuiWindow* window, const char* label, float x_offset = 12.0f) {
        if (!window) return std::nullopt;
        // ImGui hashes a label with the top of the window's ID stack as seed. The window's own ID
        // is used here, so items drawn inside a PushID are not found.
        const ImGuiID id = ImHashStr(label, 0, window->ID);
        const float x = window->Pos.x + x_offset;
        // Draws a whole frame at every step of 3 pixels, so the items on the way are hovered as
        // well. That is also how submenus open: hovering a menu entry is enough. An item lower
        // than 3 pixels could be stepped over.
        for (float y = window->Pos.y + 2.0f; y < window->Pos.y + window->Size.y; y += 3.0f) {
            frame(ImVec2(x, y));
            // HoveredId belongs to the frame just drawn. The pointer is left on the item, so its
            // submenu remains open for the next search.
            if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
        }
        return std::nullopt;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
};

TEST_F(PlaylistImguiTest, CellsShowTheirKindsColours) {
    grid().resize(3, 2);
    // Kind 5 is the IO Command, the kind that the menu entry of that name creates in a test
    // further down.
    grid().set_new_item(kvn_pack_position(1, 0), 5);
    frame(ImVec2(-100, -100));
    // ImGui takes a window's content size and scroll range from the frame before, so the picture
    // is judged after a second frame.
    frame(ImVec2(-100, -100));
    const auto& io_rect = grid().get_item(kvn_pack_position(1, 0))->get_cell_rect();
    const auto& none_rect = grid().get_item(kvn_pack_position(0, 1))->get_cell_rect();
    // A cell that was not drawn has a rectangle of no width, and the pixels read below would then
    // belong to something else.
    ASSERT_GT(io_rect[2] - io_rect[0], 20.0f);
    // Column 1 is odd: its colour, alpha included, is a shade (0.95) darker.
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(static_cast<int>(io_rect[0]) + 3, static_cast<int>(io_rect[3]) - 3),
                                      {48, 138, 198, 255}));
    // Column 0 keeps its colour unshaded: the grey of a none cell is 0.45, and 0.45 times 255 is
    // 114.75, hence 115. The point lies 3 pixels inside the lower left corner.
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(static_cast<int>(none_rect[0]) + 3, static_cast<int>(none_rect[3]) - 3),
                                      {115, 115, 115, 255}));
}

TEST_F(PlaylistImguiTest, TheBandOfTheCuePlayedLastIsGreenAndAClickOnACommentSetsThePointer) {
    grid().resize(2, 4);
    grid().set_cue_pointer(2);  // cue 1 was played last
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    // The bands lie left of column 0's cells, from the row's top.
    const auto band_point = [&](std::uint32_t cue) {
        // Taken from the latest rectangle of the cell in column 0, 12 pixels to its left and 4
        // below its top, so it follows the row if the layout changes.
        const auto& r = grid().get_item(kvn_pack_position(0, cue))->get_cell_rect();
        return ImVec2(r[0] - 12.0f, r[1] + 4.0f);
    };
    for (std::uint32_t cue = 0; cue < 4; ++cue) {
        const ImVec2 at = band_point(cue);
        const kvn_test::rgba expected =
            cue == 1 ? kvn_test::rgba{25, 153, 25, 255} : kvn_test::rgba{127, 127, 127, 255};
        EXPECT_TRUE(kvn_test::near_colour(pixel_at(static_cast<int>(at.x), static_cast<int>(at.y)), expected)) << cue;
    }
    // Hovering a comment shows its text in the status field.
    kvn_test::status_host status;
    status.field = grid().get_item(kvn_pack_position(0, 0));
    {
        // Installed for this block alone, so the host is taken out again before the clicks that
        // follow. The status object is declared outside and can still be read afterwards.
        const kvn_scoped_install<kvn_main_layout_host> status_installed(status);
        grid().get_cue_comment_widget(2)->set_text("Scene B");
        frame(band_point(2));
        frame(band_point(2));
    }
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), "Scene B");
    kvn_playlistitem& running = *grid().get_item(kvn_pack_position(1, 0));
    // A start time other than 0 marks the cell as running, so the reset by the click can be seen.
    running.start_time_ms = 4000;
    click(band_point(3));
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    EXPECT_EQ(running.start_time_ms, 0) << "every cell reset its run state";
    frame(ImVec2(-100, -100));
    // The pointer now stands at 3, so the green band has moved from cue 1 to cue 2, the one before
    // the pointer.
    const ImVec2 green = band_point(2);
    EXPECT_TRUE(
        kvn_test::near_colour(pixel_at(static_cast<int>(green.x), static_cast<int>(green.y)), {25, 153, 25, 255}));
}

TEST_F(PlaylistImguiTest, RightClickAndIoCommandReplaceTheSelectionWithOneUndoState) {
    grid().resize(2, 2);
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    frame(cell_centre(1, 1));
    // Ctrl held during the click adds the cell to the selection instead of replacing it. It is
    // released before the right click, which has to find both cells selected.
    ImGui::GetIO().KeyCtrl = true;
    click(cell_centre(1, 1));
    ImGui::GetIO().KeyCtrl = false;
    ASSERT_EQ(grid().selected_cells().size(), 2u);
    // Counted after selecting and before the menu, so the comparison at the end covers just the
    // replacement.
    const std::size_t states = playlist->stored_undo_states();
    click(cell_centre(1, 1), true);
    const auto io_menu = hover_item(open_window("##Popup_"), "Input/Output##c4");
    ASSERT_TRUE(io_menu);
    // Hovering the category has opened its submenu, so this is looked up after that search and not
    // before.
    ImGuiWindow* submenu = open_window("##Menu_");
    const auto entry = hover_item(submenu, "IO Command##m12");
    ASSERT_TRUE(entry);
    click(*entry);
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 5);
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 1))->Type, 5);
    // The cell between the two was not selected and must stay a none cell.
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 0))->Type, 0);
    // The cells are selected in turn: the last one replaced stays selected.
    EXPECT_EQ(grid().selected_cells().size(), 1u);
    EXPECT_EQ(grid().get_last_selected(), grid().get_item(kvn_pack_position(1, 1)));
    // Two cells were replaced, but the playlist gains one state, so a single undo takes both back.
    EXPECT_EQ(playlist->stored_undo_states(), states + 1);
}

TEST_F(PlaylistImguiTest, ClipSubtitleMakesTriggerCellsOfTheSelectionAndTheLastOneATextCell) {
    grid().resize(2, 2);
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    frame(cell_centre(1, 1));
    ImGui::GetIO().KeyCtrl = true;
    click(cell_centre(1, 1));
    ImGui::GetIO().KeyCtrl = false;
    click(cell_centre(1, 1), true);
    ASSERT_TRUE(hover_item(open_window("##Popup_"), "Clip##c1"));
    const auto entry = hover_item(open_window("##Menu_"), "Clip Subtitle##m2");
    ASSERT_TRUE(entry);
    click(*entry);
    // The reference is turned into a plain pointer for the cast, which gives null for a cell of
    // another kind. The assertions stop the test before such a null is used.
    auto* first = dynamic_cast<kvn_playlistitem_trigger*>(grid().get_item(kvn_pack_position(0, 0)).target());
    auto* last = dynamic_cast<kvn_playlistitem_trigger*>(grid().get_item(kvn_pack_position(1, 1)).target());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Both cells become triggers, yet the subtitle goes to one of them: the earlier cell keeps
    // media mode, the one replaced last leaves it.
    EXPECT_TRUE(first->is_media_mode());
    EXPECT_FALSE(last->is_media_mode()) << "the last cell replaced shows a subtitle";
    EXPECT_EQ(grid().get_last_selected(), grid().get_item(kvn_pack_position(1, 1)));
}

TEST_F(PlaylistImguiTest, PlaylistSizeZeroGivesOneByOne) {
    grid().resize(3, 3);
    frame(ImVec2(-100, -100));
    click(cell_centre(1, 1), true);
    ASSERT_TRUE(hover_item(open_window("##Popup_"), "Playlist##c7"));
    ASSERT_TRUE(hover_item(open_window("##Menu_"), "Playlist Size##c8"));
    // Looked up again, because opening "Playlist Size" has added another window with the same
    // prefix and the newest one is wanted.
    ImGuiWindow* size_menu = open_window("##Menu_");
    ASSERT_NE(size_menu, nullptr);
    // The size menu is the newest menu window; its first field is "Columns".
    const auto field = hover_item(size_menu, "Columns");
    ASSERT_TRUE(field);
    click(*field);
    ImGuiIO& io = ImGui::GetIO();
    // Ctrl+A selects the field's whole text, so the typed 0 replaces the old number. Without it
    // the 0 would be added to the 3 that stands there.
    io.KeysDown[ImGuiKey_A] = true;
    io.KeyCtrl = true;
    frame(*field);
    // The keys are let go before the character is queued, as text typed while Ctrl is held would
    // count as a shortcut.
    io.KeysDown[ImGuiKey_A] = false;
    io.KeyCtrl = false;
    io.AddInputCharacter('0');
    frame(*field);
    // The new number is confirmed with Enter in a frame of its own, after the field has taken in
    // the character.
    io.KeysDown[ImGuiKey_Enter] = true;
    frame(*field);
    io.KeysDown[ImGuiKey_Enter] = false;
    frame(*field);
    // The columns go from 3 by way of the typed 0 to the least size of 1. The cue count was not
    // edited and stays at 3.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 3));
}

TEST_F(PlaylistImguiTest, ImportSrtFromTheClipMenuFillsTheGridAsOneUndoStateAndClosesTheMenu) {
    const std::filesystem::path srt = home.root() / "menu.srt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import reads it. It holds two subtitles, "Hello" and "World".
    std::ofstream(srt, std::ios::binary)
        << "1\n00:00:01,000 --> 00:00:04,000\nHello\n\n2\n00:00:05,000 --> 00:00:07,000\nWorld\n";
    // The answer is prepared before the click, because the file dialog is asked and answered
    // within the frame of the button.
    services.modal_dialogs.choose(wxString::FromUTF8(srt.string()));
    // The panel takes the fade-in from the layer setting once, and a first
    // line past the last becomes the last.
    cfg->set_int("/windows/misc/", "layer_default_fadein", 750);
    playlist->srt_settings().first_line = 10;
    playlist->srt_settings().last_line = 5;
    grid().resize(1, 2);
    // Stores the empty grid of 1 by 2 as the state that the undo at the end goes back to.
    playlist->push_undo_state(false);
    frame(ImVec2(-100, -100));
    const std::size_t states = playlist->stored_undo_states();
    click(cell_centre(0, 1), true);
    ASSERT_TRUE(hover_item(open_window("##Popup_"), "Clip##c1"));
    ASSERT_TRUE(hover_item(open_window("##Menu_"), "Import .srt Subtitle File##m24"));
    EXPECT_TRUE(services.modal_dialogs.requests().empty()) << "the file is asked for by the button";
    const auto button = hover_item(open_window("##Menu_"), "Open .srt File##srt8");
    ASSERT_TRUE(button);
    click(*button);
    ASSERT_EQ(services.modal_dialogs.requests().size(), 1u);
    EXPECT_EQ(services.modal_dialogs.requests()[0].message, "SRT File");
    EXPECT_EQ(services.modal_dialogs.requests()[0].wildcard, "*.srt");
    // Auto Step from the clicked cell's cue down; the grid grew to 2 x 4.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 4));
    // The clicked cell was at cue 1, so the two subtitles land on cues 1 and 2, and cue 0 above is
    // left alone. The text is the file's and the fade-in of 750 comes from the setting above.
    for (const auto& [cue, text] : {std::pair{1u, "Hello"}, std::pair{2u, "World"}}) {
        const auto* trigger =
            dynamic_cast<kvn_playlistitem_trigger*>(grid().get_item(kvn_pack_position(0, cue)).target());
        ASSERT_NE(trigger, nullptr) << cue;
        EXPECT_EQ(trigger->PreloadTitleTextString, text);
        EXPECT_EQ(trigger->FadeInTime, 750);
        EXPECT_EQ(grid().get_item(kvn_pack_position(1, cue))->Type, 3) << cue;
    }
    EXPECT_EQ(playlist->stored_undo_states(), states + 1);
    // The first line was set to 10 and the last to 5, so the first is pulled down to 5 and the
    // last stays.
    EXPECT_EQ(playlist->srt_settings().first_line, 5);
    EXPECT_EQ(playlist->srt_settings().last_line, 5);
    frame(ImVec2(-100, -100));
    EXPECT_EQ(open_window("##Popup_"), nullptr) << "the menu closed";
    // One undo step takes the whole import back.
    playlist->undo();
    // The undo restores the size along with the cells: the columns and cues the import added are
    // gone.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 2));
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 1))->Type, 0);
}

TEST_F(PlaylistImguiTest, DeleteOverAGridWindowEmptiesTheActiveGridsSelection) {
    // The second grid gives the pointer another window to rest on, while the selection is made in
    // the first.
    playlist->add_grid();
    grid().resize(2, 1);
    grid().set_new_item(kvn_pack_position(0, 0), 5);
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    ASSERT_EQ(grid().selected_cells().size(), 1u);
    // The pointer rests over the second grid's window.
    frame(ImVec2(tab_width * 0.75f, 300));
    frame(ImVec2(tab_width * 0.75f, 300));
    wxKeyEvent key(wxEVT_CHAR);
    // 127 is the code wxWidgets uses for the Delete key.
    key.m_keyCode = 127;
    EXPECT_EQ(playlist->handle_event(kvn_wxkeyevent(key, kvn_wxkeyevent::character)),
              t_eventreceiver_event_result::event_consumed);
    // The emptied cell is in the grid that was clicked, although the pointer was over the other
    // one when the key came.
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 0);
}

TEST_F(PlaylistImguiTest, ANoneCellsPanelShowsNoTab) {
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    frame(ImVec2(-100, -100));
    ImGuiWindow* panel = open_window("Panel/playlistitem_panel");
    ASSERT_NE(panel, nullptr);
    // The distance from the first to the furthest cursor position is the height of what was drawn
    // in the panel; zero means that nothing took up room.
    EXPECT_EQ(panel->DC.CursorMaxPos.y - panel->DC.CursorStartPos.y, 0.0f);
    // ImGui keeps a tab bar in its pool once it has been made, so this check works only before the
    // first kind with a tab is shown. The two halves of the test cannot be swapped.
    EXPECT_EQ(ImGui::GetCurrentContext()->TabBars.GetAliveCount(), 0);

    grid().set_new_item(kvn_pack_position(0, 0), 5);
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    frame(ImVec2(-100, -100));
    EXPECT_GT(ImGui::GetCurrentContext()->TabBars.GetAliveCount(), 0);
}

// The settings panels of the device-command cells draw their own tab and
// leave ImGui's stacks as they found them, on every frame.
TEST_F(PlaylistImguiTest, TheDeviceCellsPanelsDrawTheirTabs) {
    for (const std::int32_t code : {6, 9, 10, 15, 17}) {
        SCOPED_TRACE(code);
        // Every kind is put into the same place, so the cell of the previous round is replaced and
        // the panel has to change over to the new kind.
        grid().set_new_item(kvn_pack_position(0, 0), code);
        frame(ImVec2(-100, -100));
        click(cell_centre(0, 0));
        // Several frames, because a push without its pop may show up only when frames follow one
        // another.
        for (int n = 0; n < 3; ++n) frame(ImVec2(-100, -100));
        ImGuiWindow* panel = open_window("Panel/playlistitem_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_GT(panel->DC.CursorMaxPos.y - panel->DC.CursorStartPos.y, 40.0f) << "the kind's fields take room";
        EXPECT_GT(ImGui::GetCurrentContext()->TabBars.GetAliveCount(), 0);
        // Read between two frames, when each Begin must have met its End and each pushed colour
        // its pop; anything left over comes from the panel.
        EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
        EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, 0);
    }
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(PlaylistImguiTest, TheItemMenusCopyGoesToTheMainFrameAndItsPaletteColoursTheSelection) {
    grid().resize(2, 2);
    // Set before the menu is drawn, so that its second swatch already shows red. Index 1 belongs
    // to the item named "##col_1".
    playlist->cell_registry().palette()[1] = kvn_color{1.0f, 0.0f, 0.0f, 1.0f};
    frame(ImVec2(-100, -100));
    click(cell_centre(0, 0));
    ImGui::GetIO().KeyCtrl = true;
    click(cell_centre(1, 1));
    ImGui::GetIO().KeyCtrl = false;
    click(cell_centre(1, 1), true);
    ASSERT_TRUE(hover_item(open_window("##Popup_"), "Item##c5"));
    const auto copy = hover_item(open_window("##Menu_"), "Copy##c10");
    ASSERT_TRUE(copy);
    click(*copy);
    ASSERT_EQ(services.commands.size(), 1u);
    // The cell menu copies nothing itself: it passes the command to the services, where the fake
    // notes it.
    EXPECT_EQ(services.commands[0], kvn_playlist_services::clipboard_command::copy);

    // From the first column, so that the wide submenu fits beside its
    // menu in the tab.
    click(cell_centre(0, 0), true);
    ASSERT_TRUE(hover_item(open_window("##Popup_"), "Item##c5"));
    ASSERT_TRUE(hover_item(open_window("##Menu_"), "Color/Label##c12"));
    // The palette's second colour stands right of the first, beside the picker.
    const auto swatch = hover_item(open_window("##Menu_"), "##col_1", 8.0f + 162.0f + 25.0f + 8.0f);
    ASSERT_TRUE(swatch);
    click(*swatch);
    // Both cells turn red though the menu was opened on one: the right click on a selected cell
    // keeps the selection. Cell (1, 0) below was not part of it and keeps the default grey.
    for (const auto& [column, cue] : {std::pair{0u, 0u}, std::pair{1u, 1u}}) {
        EXPECT_EQ(color_to_string(grid().get_item(kvn_pack_position(column, cue))->CellColor),
                  "1.000000 0.000000 0.000000 1.000000");
    }
    EXPECT_EQ(color_to_string(grid().get_item(kvn_pack_position(1, 0))->CellColor),
              "0.450000 0.450000 0.450000 1.000000");
}

TEST_F(PlaylistImguiTest, RehearsalModeSwitchesOnAndOffInTheFrameOfTheClick) {
    frame(ImVec2(-100, -100));
    const auto button = hover_item(ImGui::FindWindowByName("playlist_grid_0"), "Rehearsal Mode##558");
    ASSERT_TRUE(button);
    click(*button);
    EXPECT_TRUE(playlist->rehearsal_mode);
    // The button has not moved after the first click, so the same point switches the mode off
    // again.
    click(*button);
    EXPECT_FALSE(playlist->rehearsal_mode);
    // The mode changes in the middle of the frame, while the button is being drawn. If the push
    // and the pop of its colours each looked at the mode, they would disagree in that frame and
    // leave a colour behind.
    EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, 0);
}

TEST_F(PlaylistImguiTest, ThePlayButtonAlwaysShowsPlayAndThePauseBarsTurnRedWhilePaused) {
    grid().resize(1, 4);
    // The second frame is needed after a change of state, so that the pixels read show the state
    // and not the frame in which it changed.
    const auto draw = [&] {
        frame(ImVec2(-100, -100));
        frame(ImVec2(-100, -100));
    };
    // A point (a, b) of a transport button's symbol box: its item shrunk by
    // a fifth on every side.
    const auto symbol_point = [](const kvn_button& button, float a, float b) {
        const kvn_rect& r = button.get_screen_rect();
        const float w = r.x2 - r.x1;
        const float h = r.y2 - r.y1;
        // Maps 0 to 0.2 and 1 to 0.8 of the button's side. On a button 40 pixels wide, a = 0.5
        // gives 20 and a = 0.9 gives 0.74 times 40, or 29.6.
        return ImVec2(r.x1 + w * (0.2f + 0.6f * a), r.y1 + h * (0.2f + 0.6f * b));
    };
    const auto colour_at = [&](ImVec2 at) { return pixel_at(static_cast<int>(at.x), static_cast<int>(at.y)); };
    const kvn_test::rgba black{0, 0, 0, 255};
    const kvn_test::rgba paused_red{153, 0, 0, 255};
    const auto click_button = [&](const kvn_button& button) {
        const kvn_rect& r = button.get_screen_rect();
        click(ImVec2((r.x1 + r.x2) / 2.0f, (r.y1 + r.y2) / 2.0f));
    };
    struct look_case {
        const char* step;
        std::function<void()> act;
        bool play_state;  // the play button's state, which the look ignores
        bool paused;
        std::int32_t cue_pointer;
    };
    // The steps build on one another and cannot be reordered. The pointer runs 0, 1, 2, 2, 2, 1:
    // Play moves it on, but Play after a pause just resumes and leaves it at 2.
    const std::vector<look_case> cases{
        {"a new playlist", [] {}, true, false, 0},
        {"Go to Next", [&] { playlist->go_to_next(); }, false, false, 1},
        {"the toolbar's Play", [&] { click_button(playlist->play_button); }, true, false, 2},
        {"the toolbar's Pause", [&] { click_button(playlist->pause_button); }, true, true, 2},
        {"Play resumes", [&] { playlist->play(); }, true, false, 2},
        {"Go to Previous", [&] { playlist->go_to_previous(); }, false, false, 1},
    };
    draw();
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.step);
        c.act();
        draw();
        EXPECT_EQ(playlist->play_button.is_toggled(), c.play_state);
        EXPECT_EQ(playlist->is_paused(), c.paused);
        EXPECT_EQ(grid().get_cue_pointer(), c.cue_pointer);
        const kvn_button& play = playlist->play_button;
        // Left of the middle at half height lies inside a triangle that points right. The upper
        // right corner, tested next, is free beside a triangle but would be filled by a square.
        EXPECT_TRUE(kvn_test::near_colour(colour_at(symbol_point(play, 0.15f, 0.5f)), black)) << "the triangle";
        EXPECT_FALSE(kvn_test::near_colour(colour_at(symbol_point(play, 0.9f, 0.1f)), black)) << "no stop square";
        // One sixth of the width at half height falls on the left one of the two bars. The colour
        // follows the pause state and is red in one of the six steps.
        EXPECT_TRUE(kvn_test::near_colour(colour_at(symbol_point(playlist->pause_button, 1.0f / 6.0f, 0.5f)),
                                          c.paused ? paused_red : black))
            << "the pause bars";
    }
}

// The toolbar (Rehearsal Mode, the cue labels, the transport buttons)
// stays in place: only the rows below it scroll, also for the first cues.
TEST_F(PlaylistImguiTest, AutoscrollPutsThePointersCueOnTheThirdVisibleRowBelowTheToolbarThatStaysPut) {
    grid().resize(1, 100);
    // A cell that Play can act on, for the last part of the test; the other rows stay none cells.
    grid().set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_trigger::type_code);
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    // Copied by value, since the button's own rectangle is updated by later frames and would then
    // be compared with itself.
    const kvn_rect toolbar = playlist->play_button.get_screen_rect();
    const float rows_top = grid().get_item(kvn_pack_position(0, 0))->get_cell_rect()[1];
    // The distance between the tops of two neighbouring rows, so it includes the gap between them
    // and can be multiplied by a number of rows.
    const float row = grid().get_item(kvn_pack_position(0, 1))->get_cell_rect()[1] - rows_top;
    ASSERT_GT(rows_top, toolbar.y2) << "the rows begin below the toolbar";
    // Asks for the rectangle on each call, because scrolling moves it.
    const auto row_top = [&](std::uint32_t cue) {
        return grid().get_item(kvn_pack_position(0, cue))->get_cell_rect()[1];
    };
    const auto play_button_stays = [&] {
        const kvn_rect now = playlist->play_button.get_screen_rect();
        EXPECT_FLOAT_EQ(now.y1, toolbar.y1) << "the play button moved";
        EXPECT_FLOAT_EQ(now.x1, toolbar.x1);
    };
    struct scroll_case {
        std::int32_t pointer;
        std::uint32_t cue;  // the cue whose row is checked
        float rows_above;   // rows of the grid above it in view
        // A pointer whose row is in view keeps the request for later.
        bool kept;
    };
    // Pointer 60 scrolls until two rows stand above it. Pointer 1 would need a row before the
    // first, so the scroll stops at the top and cue 0 is checked there. Pointer 0 is in view by
    // then, so nothing scrolls and its request remains. The order matters: the first case takes
    // the top rows out of view for the second.
    for (const scroll_case& c :
         {scroll_case{60, 60, 2.0f, false}, scroll_case{1, 0, 0.0f, false}, scroll_case{0, 0, 0.0f, true}}) {
        SCOPED_TRACE(c.pointer);
        // The second argument asks for the scroll; setting the pointer alone would not test it.
        grid().set_cue_pointer(c.pointer, true);
        // ImGui applies a scroll position in the frame after it was set, so the rows are measured
        // after the second frame.
        frame(ImVec2(-100, -100));
        frame(ImVec2(-100, -100));
        // Two pixels of tolerance, as scroll positions are rounded.
        EXPECT_NEAR(row_top(c.cue), rows_top + c.rows_above * row, 2.0f);
        play_button_stays();
        EXPECT_EQ(grid().is_scroll_requested(), c.kept);
    }
    // Play on the Clip Trigger of the first cue: the pointer goes on, and
    // the toolbar stays.
    playlist->play();
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    play_button_stays();
    EXPECT_NEAR(row_top(0), rows_top, 2.0f);
}

TEST_F(PlaylistImguiTest, TheLargestGridAFileMayAskForDrawsOnlyWhatIsInViewAtEitherEnd) {
    const auto drawn_as_none_cell = [&](std::uint32_t column, std::uint32_t cue) -> ::testing::AssertionResult {
        const auto& r = grid().get_item(kvn_pack_position(column, cue))->get_cell_rect();
        // The rectangle is checked before the pixel: a cell out of view has no width, and a point
        // outside the canvas cannot be read. The failure text carries the position found.
        if (r[2] - r[0] < 20.0f || r[1] < 0.0f || r[3] > static_cast<float>(tab_height))
            return ::testing::AssertionFailure() << "no rectangle in the tab: " << r[0] << " " << r[1];
        return kvn_test::near_colour(pixel_at(static_cast<int>(r[0]) + 3, static_cast<int>(r[3]) - 3),
                                     {115, 115, 115, 255});
    };
    // As many cues as a file may ask for. Drawn whole, every row's comment
    // band cost vertices even out of view, and 20,000 rows overflowed the
    // 16-bit indices of a frame.
    const std::uint32_t last = static_cast<std::uint32_t>(kvn_playlist_file::max_grid_cues) - 1;
    grid().resize(1, kvn_playlist_file::max_grid_cues);
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(drawn_as_none_cell(0, 1)) << "the cell at (0, 0) is selected";
    // The right edge is still 0, as the cell has not been drawn in any frame. This is how the test
    // sees that rows out of view are skipped.
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, last))->get_cell_rect()[2], 0.0f) << "a row out of view";
    // Asks to scroll to the far end, so the last row must now be drawn at its proper place.
    grid().set_cue_pointer(static_cast<std::int32_t>(last), true);
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(drawn_as_none_cell(0, last));

    // As many columns as a file may ask for: the region scrolls over all of
    // them, and the columns out of view are not drawn. A grid only grows:
    // a new playlist's grid takes them.
    const auto columns = static_cast<std::uint32_t>(kvn_playlist_file::max_grid_columns);
    playlist.reset();
    // A new playlist starts with the grid size from the settings, so the cue count is set to 1
    // before it is made and the many rows do not return.
    cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
    playlist = std::make_unique<kvn_playlist>(services);
    grid().resize(columns, 2);
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(drawn_as_none_cell(0, 1)) << "the cell at (0, 0) is selected";
    EXPECT_EQ(grid().get_item(kvn_pack_position(columns - 1, 0))->get_cell_rect()[2], 0.0f);
    const ImGuiWindow* rows = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // Searches inside the name, not just at its start, because ImGui builds a child window's
        // name from its parent's name and its own.
        if (window->Active && std::string(window->Name).find("cue_rows") != std::string::npos) rows = window;
    }
    ASSERT_NE(rows, nullptr);
    // At zoom 1 the tab of 900 pixels shows fewer than six columns of 160, so the range must cover
    // at least the columns less ten. A range measured from the drawn columns alone would be far
    // smaller.
    EXPECT_GT(rows->ScrollMax.x, static_cast<float>(columns - 10) * 160.0f * playlist->get_zoom());
}

// A settings panel 215 pixels wide holding one drag field for the first
// trigger's StartDelay, as a cell kind's panel uses it.
class PlaylistPanelTest : public PlaylistImguiTest {
protected:
    // Like frame, but draws a bare host window instead of the playlist's tab, so just the panel
    // object and one field are under test. What it measures is left in the members below.
    void panel_frame(ImVec2 pointer, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        frame_over({20, 20, 20, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 400));
            ImGui::Begin("panel_host", nullptr, ImGuiWindowFlags_NoDecoration);
            // The panel takes its width from the window it is made in, so this child fixes it at
            // 215 pixels.
            ImGui::BeginChild("holder", ImVec2(215, 300), false);
            {
                // Lives in a block of its own, so the panel object ends while its child window is
                // still the current one, before EndChild.
                kvn_playlistitem_panel panel(grid());
                widths = {panel.wide_width(), panel.quarter_width(), panel.narrow_width(), panel.label_width()};
                width = panel.get_size().first;
                // A cast to a reference throws for another kind of cell, so a test must call
                // trigger_cell(0) before its first frame.
                auto& cell = dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(0, 0)));
                int delay = cell.StartDelay;
                ImGui::SetNextItemWidth(100);
                // True in the frames in which the value changes. The new value is written through
                // the selection, so a cell that is not selected would not follow the drag.
                if (ImGui::DragInt("##delay", &delay)) {
                    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::StartDelay, delay);
                }
                // Measured afresh in each frame. A test needs one frame before it knows where to
                // press.
                field = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2.0f,
                               (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2.0f);
                // True means that the edit has ended and the caller is to store the one cell's
                // state. With several cells selected it answers false, and their states get stored
                // without the push below.
                const bool own = panel.commit_undo();
                if (own) cell.push_undo_state();
                commits.push_back(own);
            }
            ImGui::EndChild();
            ImGui::End();
        });
    }
    // Replaces the cell at that cue. The reference is good until another item is put in the same
    // place.
    kvn_playlistitem_trigger& trigger_cell(std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_trigger::type_code);
        return dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(0, cue)));
    }

    std::array<float, 4> widths{};
    float width = 0.0f;
    ImVec2 field;
    std::vector<bool> commits;
};

TEST_F(PlaylistPanelTest, APanel215PixelsWideGivesTheFourWidths) {
    // The panel's field reads the cell at cue 0 as a trigger, so one has to exist even where the
    // widths are all that matters.
    trigger_cell(0);
    panel_frame(ImVec2(-100, -100), false);
    ASSERT_FLOAT_EQ(width, 215.0f);
    EXPECT_FLOAT_EQ(widths[0], 80.0f);
    EXPECT_FLOAT_EQ(widths[1], 50.0f);
    EXPECT_FLOAT_EQ(widths[2], 43.75f);
    // The label width is not a round number, so it gets a tolerance of its own.
    EXPECT_NEAR(widths[3], 157.69f, 0.005f);
    EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, 0);
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

TEST_F(PlaylistPanelTest, ALongDragStoresOneUndoStateTheFrameAfterRelease) {
    kvn_playlistitem_trigger& cell = trigger_cell(0);
    // Needed because the field writes to the selected cells and not to the cell it reads from.
    grid().select_position(kvn_pack_position(0, 0));
    panel_frame(ImVec2(-100, -100), false);
    const ImVec2 start = field;
    // Hover, then press, in separate frames; the drag begins from the centre of the field.
    panel_frame(start, false);
    panel_frame(start, true);
    // 120 frames with one pixel each change the value again and again. If a state were stored per
    // change there would be about as many, but the count must still be the 1 the cell began with.
    for (int step = 1; step <= 120; ++step) panel_frame(ImVec2(start.x + static_cast<float>(step), start.y), true);
    EXPECT_GT(cell.StartDelay, 50);
    EXPECT_EQ(cell.stored_undo_states(), 1u);
    panel_frame(ImVec2(start.x + 120.0f, start.y), false);
    EXPECT_EQ(cell.stored_undo_states(), 1u) << "the field is still active in the frame of the release";
    panel_frame(ImVec2(start.x + 120.0f, start.y), false);
    // The frame after the release is the first in which the field is no longer active, so the
    // state is stored there.
    EXPECT_EQ(cell.stored_undo_states(), 2u);
    EXPECT_TRUE(commits.back());
    panel_frame(ImVec2(-100, -100), false);
    // With the pointer away and nothing active, a further frame must not store the same edit
    // again.
    EXPECT_EQ(cell.stored_undo_states(), 2u) << "one state per gesture";
    const std::int32_t dragged = cell.StartDelay;
    // The undo skips all values in between and returns to 0, where the drag began; the redo
    // restores the value it ended with.
    cell.undo();
    EXPECT_EQ(cell.StartDelay, 0);
    cell.redo();
    EXPECT_EQ(cell.StartDelay, dragged);
}

TEST_F(PlaylistPanelTest, SeveralSelectedCellsEachStoreTheirStateAndACellThatWentIsSkipped) {
    grid().resize(1, 4);
    kvn_playlistitem_trigger& first = trigger_cell(0);
    kvn_playlistitem_trigger& second = trigger_cell(1);
    kvn_playlistitem_trigger& third = trigger_cell(2);
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 3)));
    // The selected cell at cue 3 goes: the selection keeps an empty reference.
    grid().set_new_item(kvn_pack_position(0, 3), 0);
    // Reaches the three triggers directly, without a field or a mouse, and must pass over the
    // empty reference without failing.
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::FadeInTime, std::int32_t{250});
    panel_frame(ImVec2(-100, -100), false);
    EXPECT_FALSE(commits.back());
    for (const kvn_playlistitem_trigger* cell : {&first, &second, &third}) {
        EXPECT_EQ(cell->FadeInTime, 250);
        // The state each cell began with and the one for this edit.
        EXPECT_EQ(cell->stored_undo_states(), 2u);
    }
    // One undo step gathers the three cells, so they go back together. The cell that went adds no
    // entry.
    EXPECT_EQ(history.pending_step.objects.size(), 3u);
}

TEST_F(PlaylistImguiTest, APendingDelayedStartShowsATenthOfTheCellAsAYellowBar) {
    services.now = 5500;  // the pending cell's pulse stands at its middle
    grid().set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_trigger::type_code);
    auto& cell = dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(0, 0)));
    cell.StartDelay = 1000;
    frame(ImVec2(-100, -100));
    // The clock is not moved after this, so 0 of the 1000 ms have passed. The bar shows its fixed
    // tenth while the start is pending and does not grow from nothing.
    cell.action();
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const auto& r = cell.get_cell_rect();
    const int bottom = static_cast<int>(r[3]) - 2;
    // At 5 percent of the width the point is inside the tenth, at 50 percent well outside it. Both
    // lie 2 pixels above the lower edge, where the bar is drawn.
    const int inside = static_cast<int>(r[0] + (r[2] - r[0]) * 0.05f);
    const int outside = static_cast<int>(r[0] + (r[2] - r[0]) * 0.5f);
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(inside, bottom), {255, 255, 0, 255}));
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(outside, bottom), {34, 145, 66, 255}));
}

TEST_F(PlaylistImguiTest, AWaitingAutoStepGrowsAYellowBarAndNoDelayFillsIt) {
    grid().set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_advance::type_code);
    auto& cell = dynamic_cast<kvn_playlistitem_advance&>(*grid().get_item(kvn_pack_position(0, 0)));
    services.now = 10000;
    cell.FadeTargetTime = 2000;
    frame(ImVec2(-100, -100));
    cell.action();
    // 500 of 2000 ms is a quarter, so the bar ends at 0.25 of the width: the point at 0.2 must be
    // yellow and the one at 0.3 the cell's own colour.
    services.now += 500;
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const auto& r = cell.get_cell_rect();
    const int bottom = static_cast<int>(r[3]) - 2;
    const auto at = [&](float fraction) { return static_cast<int>(r[0] + (r[2] - r[0]) * fraction); };
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(at(0.2f), bottom), {255, 255, 0, 255}));
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(at(0.3f), bottom), {26, 188, 156, 255}));
    // Ends the first wait, so the second action starts anew with the changed delay.
    cell.stop_running();
    // A delay of 0 leaves nothing to divide by, so the fraction must come out as full: the point
    // at 0.95 is yellow although the clock has not moved.
    cell.FadeTargetTime = 0;
    cell.action();
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(at(0.95f), bottom), {255, 255, 0, 255}));
}

TEST_F(PlaylistImguiTest, EachJumpCellsPanelShowsItsOwnTab) {
    struct kind_tab {
        std::int32_t code;
        const char* tab;
    };
    grid().resize(1, 3);
    // The text after "###" alone makes up the ID in ImGui, so the tabs are found whatever label
    // they show.
    for (const kind_tab& kind : {kind_tab{3, "###107"}, kind_tab{8, "###125"}, kind_tab{20, "###32"}}) {
        SCOPED_TRACE(kind.code);
        grid().set_new_item(kvn_pack_position(0, 0), kind.code);
        grid().select_position(kvn_pack_position(0, 0));
        frame(ImVec2(-100, -100));
        frame(ImVec2(-100, -100));
        bool shown = false;
        ImPool<ImGuiTabBar>& bars = ImGui::GetCurrentContext()->TabBars;
        for (int n = 0; n < bars.GetMapSize(); ++n) {
            ImGuiTabBar* bar = bars.TryGetMapData(n);
            // The pool is walked by its map, which can hold entries without a bar; those come back
            // as null.
            if (!bar) continue;
            // A tab's ID is hashed with its bar's ID as seed, so it has to be worked out for each
            // bar. Bars of earlier rounds may still be in the pool, but they hold the tab of
            // another kind and cannot match.
            const ImGuiID wanted = ImHashStr(kind.tab, 0, bar->ID);
            for (const ImGuiTabItem& tab : bar->Tabs)
                shown = shown || (tab.ID == wanted && bar->VisibleTabId == wanted);
        }
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

}  // namespace
}  // namespace kvn_playlist_test
