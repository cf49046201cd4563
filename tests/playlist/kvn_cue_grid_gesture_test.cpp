// The operator's gestures on a cue grid drawn with ImGui into a GL canvas
// under Xvfb, pointer and keys fed per frame: clicks with Ctrl and Shift,
// drags that move or (Shift) copy the selection, onto the grid's edge or
// of a lone none cell, the hold a drag takes, media files dropped on a
// cell, and what a cell shows (odd-column shade, pulse, the last selected
// cell's orange, the dashed outline, the tooltip on the engine clock).
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

namespace kvn_playlist_test {
namespace {

// The canvas and the panel drawn into it share this size and the same origin, so a cell's
// rectangle can be used directly as pixel coordinates.
constexpr int gesture_tab_width = 900;
constexpr int gesture_tab_height = 700;

// A cell of a chosen kind whose pulse and description the test sets.
class gesture_cell final : public kvn_playlistitem {
public:
    gesture_cell(kvn_playlistcontainer& grid, std::uint64_t position, std::int32_t code)
        : kvn_playlistitem(grid, position) {
        Type = code;
    }
    void draw_settings() override {}
    wxString get_description() override { return description; }
    bool needs_frame_update() override { return pulsing; }
    // The label is updated while the cell is drawn, so a throw here acts as a cell that fails in
    // the middle of a frame.
    void update_label() override {
        if (throws) throw std::runtime_error("label text lost");
        kvn_playlistitem::update_label();
    }

    wxString description;
    bool pulsing = false;
    bool throws = false;
};

// Every gesture is a series of calls to frame, each of which sets the pointer and the button and
// draws the whole panel once. ImGui finds presses, releases and drags by comparing one frame with
// the one before, so a gesture needs several frames. Cells have a usable rectangle only after they
// were drawn.
class CueGridGestureTest : public kvn_test::imgui_gl_test {
protected:
    CueGridGestureTest() : imgui_gl_test(gesture_tab_width, gesture_tab_height) {}
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGuiIO& io = ImGui::GetIO();
        // Each ImGui key stands for itself, so keys can be set by their ImGuiKey value.
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        // Far off the panel, so no cell is hovered until a test moves the pointer.
        io.MousePos = ImVec2(-100.0f, -100.0f);
        main_frame.emplace();
        // The services must be complete before the playlist is built on them at the end, and so
        // must the configured size of one cell.
        services.store = &*cfg;
        services.widgets = registry.get();
        services.now = 5500;  // pulses stand at their middle
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
        cfg->set_double("/windows/misc", "start_tooltip_after", 500.0);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    void TearDown() override {
        // A failed assertion can leave a test with a modifier still held.
        ImGui::GetIO().KeyShift = false;
        ImGui::GetIO().KeyCtrl = false;
        // The reverse of the set-up: the playlist goes while the main frame, the ImGui context and
        // the GL context still exist.
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }
    // The grid columns x cues of cells of the code; nothing selected.
    void shape(std::uint32_t columns, std::uint32_t cues, std::int32_t code) {
        grid().resize(columns, cues);
        for (std::uint32_t column = 0; column < columns; ++column) {
            for (std::uint32_t cue = 0; cue < cues; ++cue) put(column, cue, code);
        }
        // Growing the grid selects the first cell, which would colour it, so the selection is
        // emptied. The frames that follow give the new cells the rectangles that centre and
        // pixel_in read.
        grid().select_item({});
        frame(ImVec2(-100, -100));
        frame(ImVec2(-100, -100));
    }
    // The reference stays good only as long as the grid keeps the cell, since the local shared_ptr
    // ends here.
    gesture_cell& put(std::uint32_t column, std::uint32_t cue, std::int32_t code) {
        auto cell = std::make_shared<gesture_cell>(grid(), kvn_pack_position(column, cue), code);
        grid().place_cell(cell);
        return *cell;
    }
    kvn_playlistitem* at(std::uint32_t column, std::uint32_t cue) const {
        return grid().get_item(kvn_pack_position(column, cue)).target();
    }
    kvn_wptr<kvn_playlistitem> ref(std::uint32_t column, std::uint32_t cue) const {
        return grid().get_item(kvn_pack_position(column, cue));
    }

    void frame(ImVec2 pointer, bool left = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = left;
        frame_over({20, 20, 20, 255},
                   [&] { playlist->draw_panel(kvn_rect(0, 0, gesture_tab_width, gesture_tab_height)); });
    }
    // Hover, press and release take one frame each; with fewer, ImGui would not see the button
    // change over the cell.
    void click(ImVec2 at) {
        frame(at);
        frame(at, true);
        frame(at);
    }
    // Presses on from, moves to onto in steps with the button held, and,
    // unless release is false, lets go there.
    void drag(ImVec2 from, ImVec2 onto, bool release = true) {
        frame(from);
        frame(from, true);
        // The pointer travels in quarters of the way, as a hand would move it, so ImGui sees
        // movement with the button held and takes it for a drag.
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            frame(ImVec2(from.x + (onto.x - from.x) * t, from.y + (onto.y - from.y) * t), true);
        }
        frame(onto, true);
        if (!release) return;
        // The release is followed by one more frame at the same place, so that what the drop sets
        // off is finished and drawn.
        frame(onto);
        frame(onto);
    }
    // The rectangle holds left, top, right and bottom, so the middle is half of the sums. The cell
    // must have been drawn before.
    ImVec2 centre(std::uint32_t column, std::uint32_t cue) const {
        const auto& r = at(column, cue)->get_cell_rect();
        return ImVec2((r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
    }
    // x and y are fractions of the cell's width and height: (0.5, 0.8) is the middle column in the
    // lower part.
    kvn_test::rgba pixel_in(std::uint32_t column, std::uint32_t cue, float x, float y) const {
        const auto& r = at(column, cue)->get_cell_rect();
        return pixel_at(static_cast<int>(r[0] + (r[2] - r[0]) * x), static_cast<int>(r[1] + (r[3] - r[1]) * y));
    }
    // Cue by cue from the top, and within a cue from the left, so two lists can be compared as the
    // grid looks.
    std::vector<std::int32_t> types() const {
        std::vector<std::int32_t> codes;
        for (std::uint32_t cue = 0; cue < grid().cue_count(); ++cue) {
            for (std::uint32_t column = 0; column < grid().column_count(); ++column)
                codes.push_back(at(column, cue)->Type);
        }
        return codes;
    }

    // The members go in reverse order. The playlist is declared last, so it never outlives the
    // history, the log or the services it works with, and the history is uninstalled before it is
    // destroyed.
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
};

TEST_F(CueGridGestureTest, ClickCtrlClickAndShiftClickSelect) {
    shape(3, 4, 1);
    click(centre(0, 0));
    EXPECT_EQ(grid().get_last_selected(), ref(0, 0));
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    click(centre(2, 1));
    io.KeyCtrl = false;
    EXPECT_EQ(grid().selected_cells().size(), 2u);
    EXPECT_EQ(grid().get_last_selected(), ref(0, 0)) << "Ctrl keeps the last selected cell";
    // The range runs from the last selected cell, (0, 0), and not from the cell Ctrl added. It
    // covers 2 columns by 3 cues, 6 cells, and replaces the old selection, so (2, 1) drops out.
    io.KeyShift = true;
    click(centre(1, 2));
    io.KeyShift = false;
    EXPECT_EQ(grid().selected_cells().size(), 6u) << "the rectangle (0, 0) .. (1, 2)";
    EXPECT_FALSE(grid().is_selected(ref(2, 1)));
    EXPECT_EQ(grid().get_last_selected(), ref(0, 0));
    // A plain click leaves one cell selected, and as nothing was dragged the drop offset stays
    // zero.
    click(centre(2, 3));
    EXPECT_EQ(grid().selected_cells().size(), 1u);
    EXPECT_EQ(grid().get_drop_offset(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

TEST_F(CueGridGestureTest, ADragMovesTheSelectionAndWithShiftCopiesIt) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "Shift" : "no Shift");
        // The second round needs a grid without the first one's cells. The configured single
        // column still holds from the set-up.
        playlist.reset();
        cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
        playlist = std::make_unique<kvn_playlist>(services);
        shape(3, 4, 0);
        // Real kinds, which write and read their elements.
        kvn_playlistitem* first = grid().set_new_item(kvn_pack_position(0, 0), 1).target();
        grid().set_new_item(kvn_pack_position(0, 1), 5);
        // The two new cells have no rectangle until a frame has drawn them, and the clicks below
        // aim at their centres.
        frame(ImVec2(-100, -100));
        click(centre(0, 0));
        ImGui::GetIO().KeyShift = true;
        click(centre(0, 1));
        EXPECT_EQ(grid().selected_cells().size(), 2u);
        // Shift served to select the range above; from here on its state decides whether the drag
        // copies or moves.
        ImGui::GetIO().KeyShift = copy;
        const std::size_t states = playlist->stored_undo_states();
        // The drag runs two columns right and two cues down, and the whole selection follows by
        // the same offset: (0, 0) lands on (2, 2) and (0, 1) on (2, 3).
        drag(centre(0, 0), centre(2, 2));
        ImGui::GetIO().KeyShift = false;
        EXPECT_EQ(at(2, 2)->Type, 1);
        EXPECT_EQ(at(2, 3)->Type, 5);
        EXPECT_EQ(at(0, 0)->Type, copy ? 1 : 0);
        EXPECT_EQ(at(0, 1)->Type, copy ? 5 : 0);
        // After a copy the very same object still stands at the source; after a move another cell,
        // of type 0, has taken its place.
        EXPECT_EQ(at(0, 0) == first, copy);
        EXPECT_EQ(grid().get_last_selected(), ref(2, 2)) << "the dragged cell's landing";
        EXPECT_EQ(playlist->stored_undo_states(), states + 1);
        EXPECT_FALSE(playlist->is_paused()) << "the hold ends with the drop";
        EXPECT_EQ(grid().get_drop_offset(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    }
}

TEST_F(CueGridGestureTest, ADragPastTheGridsEdgeShowsTheMessageAndChangesNothing) {
    shape(3, 3, 0);
    grid().set_new_item(kvn_pack_position(1, 0), 1);
    grid().set_new_item(kvn_pack_position(1, 1), 1);
    frame(ImVec2(-100, -100));
    click(centre(1, 0));
    ImGui::GetIO().KeyShift = true;
    click(centre(1, 1));
    ImGui::GetIO().KeyShift = false;
    const std::vector<std::int32_t> before = types();
    // The offset is one column and two cues. The dragged cell would land on (2, 2), inside the
    // grid, but the second one on (2, 3), below the last cue, so the whole drop is refused and not
    // just that cell.
    drag(centre(1, 0), centre(2, 2));
    EXPECT_EQ(types(), before);
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 1u);
    EXPECT_EQ(services.modal_dialogs.boxes()[0].message, "Can't paste or drop outside of playlist");
    EXPECT_EQ(services.modal_dialogs.boxes()[0].caption, "Message");
}

TEST_F(CueGridGestureTest, DraggingALoneNoneCellDoesNothing) {
    shape(2, 2, 0);
    // Comparing types would not show an exchange of one none cell for another, so the address is
    // kept as well.
    kvn_playlistitem* target = at(1, 1);
    drag(centre(0, 0), centre(1, 1));
    EXPECT_EQ(at(1, 1), target);
    EXPECT_EQ(types(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(services.modal_dialogs.boxes().empty());
}

TEST_F(CueGridGestureTest, ADragHoldsThePlaylistUntilAButtonIsReleasedAnywhere) {
    shape(2, 3, 1);
    click(centre(0, 0));
    // The button stays down, so the drag is still going on: the playlist is paused and the offset
    // shows one column and two cues.
    drag(centre(0, 0), centre(1, 2), false);
    EXPECT_TRUE(playlist->is_paused()) << "held while a cell is hovered";
    EXPECT_EQ(grid().get_drop_offset(), (std::pair<std::int32_t, std::int32_t>{1, 2}));
    // The pointer leaves for the far corner before the button goes up. Even without a cell under
    // it, the release must end the pause and clear the offset.
    frame(ImVec2(gesture_tab_width - 5.0f, gesture_tab_height - 5.0f), true);
    frame(ImVec2(gesture_tab_width - 5.0f, gesture_tab_height - 5.0f));
    frame(ImVec2(gesture_tab_width - 5.0f, gesture_tab_height - 5.0f));
    EXPECT_FALSE(playlist->is_paused());
    EXPECT_EQ(grid().get_drop_offset(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

TEST_F(CueGridGestureTest, FiveFilesDroppedOnTheLastCueAppendFourCuesAsOneUndoStep) {
    playlist->set_zoom(0.5f);  // ten cues in view
    shape(1, 10, 0);
    services.places.next_free = 3;
    // The grid's drop_files takes the hovered cell as its target, so the pointer has to be drawn
    // over the last cue first.
    frame(centre(0, 9));
    const std::size_t states = playlist->stored_undo_states();
    // The set is sorted by name, so the files load from a.mov to e.mov whatever order they are
    // written in.
    const std::set<wxString> names{"e.mov", "a.mov", "c.png", "b.mov", "d.mov"};
    EXPECT_TRUE(grid().drop_files(names));
    // Five files from cue 9 on fill cues 9 to 13. With ten cues there, four are missing, which
    // makes 14.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 14));
    EXPECT_EQ(grid().get_cue_comment(13), "14");
    for (std::uint32_t file = 0; file < 5; ++file) {
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(at(0, 9 + file));
        ASSERT_NE(trigger, nullptr) << file;
        // The first free place is 3, counted from 0, and the trigger counts from 1, so the indices
        // run from 4 to 8.
        EXPECT_EQ(trigger->PreloadIndex, 4 + static_cast<std::int32_t>(file));
    }
    ASSERT_EQ(services.places.files.size(), 5u);
    EXPECT_EQ(services.places.files[0].first, "a.mov");
    EXPECT_EQ(services.places.files[4].first, "e.mov");
    EXPECT_EQ(playlist->stored_undo_states(), states + 1);

    frame(ImVec2(-100, -100));
    EXPECT_FALSE(grid().drop_files(names)) << "over no cell";
}

TEST_F(CueGridGestureTest, FilesDroppedOnACellItselfMakeTriggersFromThatCellDown) {
    shape(2, 4, 0);
    services.places.next_free = 0;
    const std::set<wxString> names{"b.mov", "a.mov"};
    ASSERT_NE(at(1, 1), nullptr);
    // Called on the cell itself, the drop needs no hovering pointer: a.mov goes to cue 1 and b.mov
    // to cue 2 of the same column.
    EXPECT_TRUE(at(1, 1)->drop_files(names));
    for (std::uint32_t file = 0; file < 2; ++file) {
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(at(1, 1 + file));
        ASSERT_NE(trigger, nullptr) << file;
        EXPECT_EQ(trigger->PreloadIndex, 1 + static_cast<std::int32_t>(file));
    }
    ASSERT_EQ(services.places.files.size(), 2u);
    EXPECT_EQ(services.places.files[0].first, "a.mov");
    EXPECT_EQ(dynamic_cast<kvn_playlistitem_trigger*>(at(0, 1)), nullptr) << "other columns keep their cells";
}

TEST_F(CueGridGestureTest, OddColumnsAreAShadeDarkerPendingCellsPulseAndTheLastSelectedShowsOrange) {
    shape(2, 2, 0);
    const kvn_test::rgba even = pixel_in(0, 0, 0.1f, 0.2f);
    const kvn_test::rgba odd = pixel_in(1, 0, 0.1f, 0.2f);
    EXPECT_TRUE(kvn_test::near_colour(even, {115, 115, 115, 255}));
    // The shade has to be visible but slight, so the difference in red must be between 5 and 11
    // steps of 255.
    EXPECT_GT(even[0] - odd[0], 4);
    EXPECT_LT(even[0] - odd[0], 12);

    gesture_cell& pending = put(0, 1, 0);
    pending.pulsing = true;
    services.now = 6000;  // the pulse's low end: -0.15
    // The sampled grey is 115 / 255 = 0.45; less 0.15 it is 0.30, which is 77 as a byte. Half a
    // second later the pulse is back at its middle and the grey at 115.
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(kvn_test::near_colour(pixel_in(0, 1, 0.1f, 0.2f), {77, 77, 77, 255}));
    services.now = 6500;
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(kvn_test::near_colour(pixel_in(0, 1, 0.1f, 0.2f), {115, 115, 115, 255}));

    grid().select_position(kvn_pack_position(0, 0));
    frame(ImVec2(-100, -100));
    // A cell in the default grey turns orange all over. Once it has a colour of its own, that
    // colour keeps the upper part and the orange moves to the lower, which is why the two samples
    // below differ only in height.
    EXPECT_TRUE(kvn_test::near_colour(pixel_in(0, 0, 0.5f, 0.2f), {255, 161, 0, 255})) << "grey: all orange";
    at(0, 0)->CellColor = kvn_color{1.0f, 0.0f, 0.0f, 1.0f};
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(kvn_test::near_colour(pixel_in(0, 0, 0.5f, 0.2f), {255, 0, 0, 255})) << "own colour above";
    EXPECT_TRUE(kvn_test::near_colour(pixel_in(0, 0, 0.5f, 0.8f), {255, 161, 0, 255})) << "orange below";
}

TEST_F(CueGridGestureTest, TwoSelectedCellsGetADashedOutlineAndOneNone) {
    shape(3, 4, 0);
    for (std::uint32_t column = 0; column < 3; ++column) {
        for (std::uint32_t cue = 0; cue < 4; ++cue) at(column, cue)->CellColor = kvn_color{0.2f, 0.2f, 0.2f, 1.0f};
    }
    // Bright pixels along the top edge of the cell at (0, 0), whose upper
    // half shows its own dark colour.
    const auto bright_on_top_edge = [&] {
        const auto& r = at(0, 0)->get_cell_rect();
        int bright = 0;
        for (int x = static_cast<int>(r[0]) + 2; x < static_cast<int>(r[2]) - 2; ++x) {
            // Three pixel rows around the edge are searched, so a line drawn a pixel off is still
            // found, and the break counts each column once. The cells' own colour is 0.2 * 255 =
            // 51, well below the limit of 80.
            for (int y = static_cast<int>(r[1]) - 1; y <= static_cast<int>(r[1]) + 1; ++y) {
                if (pixel_at(x, y)[0] > 80) {
                    ++bright;
                    break;
                }
            }
        }
        return bright;
    };
    grid().select_position(kvn_pack_position(0, 0));
    frame(ImVec2(-100, -100));
    EXPECT_EQ(bright_on_top_edge(), 0) << "one cell";
    // The range makes the cell at (0, 0) the upper left corner of the outline, so its top edge
    // must now carry dashes.
    grid().select_range(ref(2, 3));
    frame(ImVec2(-100, -100));
    EXPECT_GT(bright_on_top_edge(), 10) << "dashes along the outline's top";
}

TEST_F(CueGridGestureTest, TheCuePlayedLastIsMarkedWithTwoWhiteLinesAcrossItsRow) {
    shape(3, 4, 0);
    for (std::uint32_t column = 0; column < 3; ++column) {
        for (std::uint32_t cue = 0; cue < 4; ++cue) at(column, cue)->CellColor = kvn_color{0.2f, 0.2f, 0.2f, 1.0f};
    }
    // Rows of bright pixels within the cell at (2, cue), above its middle,
    // and one pixel above it; none is in the dark cells themselves.
    const auto bright_rows = [&](std::uint32_t cue) {
        // The last column is looked at, so a line that stops short of the row's end is noticed.
        const auto& r = at(2, cue)->get_cell_rect();
        std::vector<int> rows;
        for (int y = static_cast<int>(r[1]) - 2; y < static_cast<int>((r[1] + r[3]) / 2.0f); ++y) {
            if (pixel_at(static_cast<int>((r[0] + r[2]) / 2.0f), y)[0] > 90) rows.push_back(y);
        }
        return rows;
    };
    // The pointer names the cue to be played next, so the one before it is marked.
    grid().set_cue_pointer(2);  // cue 1 was played last
    frame(ImVec2(-100, -100));
    const auto& r = at(2, 1)->get_cell_rect();
    const std::vector<int> lines = bright_rows(1);
    ASSERT_GE(lines.size(), 2u) << "the lines reach the last column";
    EXPECT_LE(lines.front(), static_cast<int>(r[1])) << "one along the row's top";
    EXPECT_GT(lines.back(), static_cast<int>(r[1]) + 8) << "one at the comment band's foot";
    for (const std::uint32_t cue : {0u, 2u, 3u}) {
        // The scan starts two pixels above the cell, where something bright of the row above may
        // show. Only rows from the cell's top downwards would mean a marked cue.
        EXPECT_TRUE(bright_rows(cue).empty() ||
                    bright_rows(cue).back() < static_cast<int>(at(2, cue)->get_cell_rect()[1]))
            << "no lines inside cue " << cue;
    }
    // At 0 there is no cue before the pointer, so no row may be marked.
    grid().set_cue_pointer(0);  // no cue played yet
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(bright_rows(1).empty());
}

TEST_F(CueGridGestureTest, ACellThatFailsToDrawIsReportedAndTheOthersAreDrawn) {
    shape(2, 1, 0);
    // This cell is drawn before its neighbour, so an exception that got out would also stop the
    // rest of the grid.
    put(0, 0, 0).throws = true;
    EXPECT_NO_THROW(frame(ImVec2(-100, -100)));
    const std::vector<std::string> errors = log.texts(wxLOG_Error);
    ASSERT_FALSE(errors.empty());
    // Column and cue are counted from 1 in the message, so the cell at (0, 0) reads 1/1.
    EXPECT_NE(errors.back().find("Cell 1/1 not drawn: label text lost"), std::string::npos) << errors.back();
    EXPECT_GT(at(1, 0)->get_cell_rect()[2], 0.0f) << "the next cell was drawn";
}

TEST_F(CueGridGestureTest, CtrlWheelZoomsBetweenATenthAndWhole) {
    shape(2, 2, 0);
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 over = centre(1, 1);
    io.KeyCtrl = true;
    const auto wheel = [&](float steps) {
        io.MouseWheel = steps;
        frame(over);
        // Set back at once, so that a later frame does not count the same turn again.
        io.MouseWheel = 0.0f;
    };
    wheel(1.0f);
    EXPECT_FLOAT_EQ(playlist->get_zoom(), 1.0f) << "at 1 it stays";
    wheel(-1.0f);
    EXPECT_NEAR(playlist->get_zoom(), 1.0f / 1.1f, 1e-5f);
    // One step divides the zoom by 1.1. After 41 steps that would be about 0.02, so it is the
    // lower limit that holds it at 0.1.
    for (int step = 0; step < 40; ++step) wheel(-1.0f);
    EXPECT_FLOAT_EQ(playlist->get_zoom(), 0.1f);
    io.KeyCtrl = false;
    wheel(1.0f);
    EXPECT_FLOAT_EQ(playlist->get_zoom(), 0.1f) << "without Ctrl the wheel scrolls";
}

TEST_F(CueGridGestureTest, TheTooltipWaitsForTheSetDelayAndUnrollsWithTheHoverTime) {
    shape(1, 2, 0);
    gesture_cell& cell = put(0, 0, 0);
    // More lines than the tooltip reaches in the times tested, so its height is set by the hover
    // time and not by the end of the text.
    for (int line = 1; line <= 40; ++line) cell.description += wxString::Format("line %d\n", line);
    grid().select_item({});
    frame(ImVec2(-100, -100));
    const ImVec2 over = centre(0, 0);
    const auto tooltip_height = [&]() -> float {
        // ImGui gives tooltip windows names that begin with ##Tooltip_. It keeps windows after
        // their last use, so only one active in the current frame counts.
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (window->Active && std::string(window->Name).rfind("##Tooltip_", 0) == 0) return window->Size.y;
        }
        return 0.0f;
    };
    frame(over);
    // With the delay set to 500 ms, 400 ms of hovering show nothing yet, and the 200 ms added
    // below bring it to 600 and past the delay.
    services.now += 400;
    frame(over);
    EXPECT_EQ(tooltip_height(), 0.0f) << "before start_tooltip_after";
    services.now += 200;
    frame(over);
    EXPECT_GT(tooltip_height(), 0.0f);
    frame(over);  // a new tooltip takes its size in its second frame
    const float five_lines = tooltip_height();
    services.now += 2400;  // three seconds in all: fifteen lines
    frame(over);
    frame(over);
    // Fifteen lines against five make a ratio of 3. The tolerance leaves room for the window's
    // padding, which does not grow with the lines.
    EXPECT_NEAR(tooltip_height() / five_lines, 3.0f, 0.5f);
}

}  // namespace
}  // namespace kvn_playlist_test
