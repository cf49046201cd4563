// The settings tabs of the Fade, Frame Step, Clip Stop and Reset Counter
// cells drawn in ImGui frames under Xvfb with the pointer fed per frame: an
// edit reaches every selected cell of the kind, a gesture is one undo step
// and undo brings the fields back; the Frame Step combo lists the
// transition effects and keeps a name of none of them. The Fade cell's bar
// in the grid, read back from the window.
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_clear.h"
#include "playlist/cells/kvn_playlistitem_fade.h"
#include "playlist/cells/kvn_playlistitem_frame_step.h"
#include "playlist/cells/kvn_playlistitem_reset_counter.h"

namespace kvn_playlist_test {
namespace {

// The GL fixture and the host window share this size, while the settings area inside is only 600
// by 300. A point such as (650, 380) therefore lies in the host window but beside the panel.
constexpr int host_width = 700;
constexpr int host_height = 400;

// Tests place cells, point `drawn` at one of them and then feed pointer states through frame().
// They read the outcome from the cells, the undo history and ImGui's own context.
class PlaylistCueCellsPanelTest : public kvn_test::imgui_gl_test {
protected:
    PlaylistCueCellsPanelTest() : imgui_gl_test(host_width, host_height) {}
    // The base class comes first because the pointer is set on the ImGui context. The grid size of
    // one column and three cues is in the config before the playlist is constructed, since the
    // tests use cues 0 to 2 without resizing.
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGui::GetIO().MousePos = ImVec2(-100.0f, -100.0f);
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 3);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    // The playlist goes before the main frame, and the base class is torn down last, in reverse of
    // SetUp.
    void TearDown() override {
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }

    // Cells of the kind in every cue, all selected; the first one's panel
    // is drawn.
    template <class Cell>
    std::vector<Cell*> selected_cells(std::int32_t code) {
        std::vector<Cell*> cells;
        for (std::uint32_t cue = 0; cue < 3; ++cue) {
            grid().set_new_item(kvn_pack_position(0, cue), code);
            // A cast to a reference throws std::bad_cast for a cell of another kind, so a wrong
            // type code ends the test here instead of leaving a null in the list.
            cells.push_back(&dynamic_cast<Cell&>(*grid().get_item(kvn_pack_position(0, cue))));
        }
        // Cue 0 starts the selection and the two toggles add cues 1 and 2, which gives an edit in
        // the panel three cells to reach.
        grid().select_position(kvn_pack_position(0, 0));
        grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
        grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));
        drawn = cells.front();
        return cells;
    }

    // One frame of the drawn cell's settings panel in a 600 pixel wide area.
    void frame(ImVec2 pointer, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        // Pointer and button are set before the frame is drawn. ImGui finds a press or release by
        // comparing the button with the frame before, so each call to frame() can carry one change
        // of it.
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        frame_over({20, 20, 20, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(static_cast<float>(host_width), static_cast<float>(host_height)));
            ImGui::Begin("settings_host", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("area", ImVec2(600, 300), false);
            drawn->draw_settings();
            ImGui::EndChild();
            ImGui::End();
        });
    }
    // The item is hovered with the button up, pressed in the second frame and released in the
    // third, where a checkbox or combo acts. The fourth frame gives a popup opened by the release
    // time to be drawn.
    void click(ImVec2 at) {
        frame(at);
        frame(at, true);
        frame(at);
        frame(at);
    }
    // The way is split into ten equal steps with the button held, as a drag field adds up movement
    // from frame to frame: dx 20 moves 2 pixels a frame. The release happens at the last position
    // and so adds no movement.
    void drag(ImVec2 from, float dx) {
        frame(from);
        frame(from, true);
        for (int step = 1; step <= 10; ++step)
            frame(ImVec2(from.x + dx * static_cast<float>(step) / 10.0f, from.y), true);
        frame(ImVec2(from.x + dx, from.y));
        frame(ImVec2(from.x + dx, from.y));
    }

    // The item ids that the pointer hovers over the area, each with the
    // first place it was hovered, scanned in rows.
    std::map<ImGuiID, ImVec2> scan(float top, float bottom, float left = 2.0f, float right = 600.0f) {
        // Points are 5 pixels apart down and 10 across, so a smaller item can be missed. The
        // default width with rows from 20 to 80 takes 12 rows of 60 points, that is 720 frames.
        std::map<ImGuiID, ImVec2> found;
        for (float y = top; y < bottom; y += 5.0f) {
            for (float x = left; x < right; x += 10.0f) {
                frame(ImVec2(x, y));
                // The hovered id is read once the frame is drawn and belongs to the pointer
                // position of that same frame; 0 means that no item was under it.
                const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
                if (id != 0 && !found.contains(id)) found[id] = ImVec2(x, y);
            }
        }
        // With the pointer parked outside the window, no item is still hovered when the first
        // click or drag begins.
        frame(ImVec2(-100.0f, -100.0f));
        return found;
    }
    // The id of an item of the open tab: labels inside a tab item hash on
    // the tab's id.
    static ImGuiID tab_item_id(const char* label) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // The pool can have free slots, for which TryGetMapData gives null. The first tab bar with
        // a selected tab supplies the seed, and the label must match the panel's text including
        // its ## part.
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(n); bar && bar->SelectedTabId != 0)
                return ImHashStr(label, 0, bar->SelectedTabId);
        }
        // Without an open tab the result is 0. scan() never stores that id, so the callers'
        // contains() assertions fail rather than click somewhere by chance.
        return 0;
    }
    // ImGui keeps closed windows in its list, hence the check of Active. The name has to begin
    // with the prefix, the last match in the list wins, and null means that none is open.
    static ImGuiWindow* open_window(const std::string& prefix) {
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (window->Active && std::string(window->Name).rfind(prefix, 0) == 0) found = window;
        }
        return found;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    // The installer refers to `history`, so it is declared after it and is destroyed before it.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
    // Points at a cell held by the grid and does not own it. It has to be set before frame() is
    // called and set again once that cell has been replaced.
    kvn_playlistitem* drawn = nullptr;
};

TEST_F(PlaylistCueCellsPanelTest, FadeEditsReachEverySelectedFadeCellAsOneUndoStepEach) {
    const auto cells = selected_cells<kvn_playlistitem_fade>(kvn_playlistitem_fade::type_code);
    // Two idle frames let ImGui create the windows and settle the tab bar before hover results are
    // read.
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const auto places = scan(20.0f, 80.0f);
    const ImGuiID time_id = tab_item_id("ms##72");
    const ImGuiID clear_id = tab_item_id("Clear##91");
    ASSERT_TRUE(places.contains(time_id));
    ASSERT_TRUE(places.contains(clear_id));
    // Anything still pending from setting up the cells is closed here, so that the count taken
    // next is a clean base for the steps the gestures add.
    history.commit_pending();
    const std::size_t steps = history.undo_stack.size();

    // The exact value depends on the field's drag speed. The test asks only that it rose above the
    // starting 1000 and is the same in all three cells.
    drag(places.at(time_id), 20.0f);
    const std::int32_t dragged = cells[0]->FadeTargetTime;
    EXPECT_GT(dragged, 1000);
    for (kvn_playlistitem_fade* cell : cells) EXPECT_EQ(cell->FadeTargetTime, dragged);
    // A gesture is counted only after its pending step is committed. The ten moving frames of the
    // drag must have become one entry, not ten.
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 1) << "one step for the gesture";

    click(places.at(clear_id));
    for (kvn_playlistitem_fade* cell : cells) EXPECT_TRUE(cell->ClearAfterFade);
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 2);

    // The latest step is the checkbox, so the first undo clears that alone and the dragged time
    // stays. The second undo returns the time to 1000 in every cell.
    history.undo_last();
    for (kvn_playlistitem_fade* cell : cells) {
        EXPECT_FALSE(cell->ClearAfterFade);
        EXPECT_EQ(cell->FadeTargetTime, dragged);
    }
    history.undo_last();
    for (kvn_playlistitem_fade* cell : cells) EXPECT_EQ(cell->FadeTargetTime, 1000);
    // An empty window stack shows that each Begin in the panel met its End.
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

TEST_F(PlaylistCueCellsPanelTest, FrameStepEditsAndTheTransitionComboReachEverySelectedFrameStepCell) {
    // The order of these names matters, as the test later picks the entry at index 1 and expects
    // transition_wipe.
    services.transitions.Add("transition_fade");
    services.transitions.Add("transition_wipe");
    services.transitions.Add("transition_slide");
    const auto cells = selected_cells<kvn_playlistitem_frame_step>(kvn_playlistitem_frame_step::type_code);
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    // The left 300 pixels are enough to meet both items: 18 rows of 30 points make 540 frames
    // instead of twice as many.
    const auto places = scan(20.0f, 110.0f, 2.0f, 300.0f);
    const ImGuiID frames_id = tab_item_id("Frames##49");
    const ImGuiID combo_id = tab_item_id("Transition effect##60");
    ASSERT_TRUE(places.contains(frames_id));
    ASSERT_TRUE(places.contains(combo_id));
    history.commit_pending();
    const std::size_t steps = history.undo_stack.size();

    drag(places.at(frames_id), 12.0f);
    const std::int32_t dragged = cells[0]->Frames;
    EXPECT_GT(dragged, 1);
    for (kvn_playlistitem_frame_step* cell : cells) EXPECT_EQ(cell->Frames, dragged);
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 1);

    // The combo lists the three transitions in their order; the second one
    // chosen reaches every selected cell.
    click(places.at(combo_id));
    // ImGui draws the list of a combo in a window of its own whose name starts with ##Combo_, so
    // its entries have to be looked for there and not in the settings area.
    ImGuiWindow* popup = open_window("##Combo_");
    ASSERT_NE(popup, nullptr);
    const float left = popup->Pos.x + 4.0f;
    std::vector<std::pair<ImGuiID, ImVec2>> entries;
    // The pointer walks down just inside the popup's left edge in 3 pixel steps. An entry hovered
    // several times in a row is noted once with its first point; comparing with the last id is
    // enough, since rows are passed from top to bottom.
    for (float y = popup->Pos.y + 1.0f; y < popup->Pos.y + popup->Size.y; y += 3.0f) {
        frame(ImVec2(left, y));
        const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
        if (id != 0 && (entries.empty() || entries.back().first != id)) entries.emplace_back(id, ImVec2(left, y));
    }
    ASSERT_EQ(entries.size(), 3u);
    click(entries[1].second);
    for (kvn_playlistitem_frame_step* cell : cells) EXPECT_EQ(cell->Transition, "transition_wipe");
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 2);

    // Undo runs backwards: first the transition returns to the first listed name, then the frame
    // count returns to 1.
    history.undo_last();
    for (kvn_playlistitem_frame_step* cell : cells) EXPECT_EQ(cell->Transition, "transition_fade");
    history.undo_last();
    for (kvn_playlistitem_frame_step* cell : cells) EXPECT_EQ(cell->Frames, 1);
}

TEST_F(PlaylistCueCellsPanelTest, AnUnknownTransitionIsShownUnselectedAndKept) {
    services.transitions.Add("transition_fade");
    const auto cells = selected_cells<kvn_playlistitem_frame_step>(kvn_playlistitem_frame_step::type_code);
    // The name is written straight into the cells, past the panel, because the combo could never
    // offer it.
    for (kvn_playlistitem_frame_step* cell : cells) cell->Transition = "transition_gone";
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const auto places = scan(20.0f, 110.0f, 2.0f, 300.0f);
    const ImGuiID combo_id = tab_item_id("Transition effect##60");
    ASSERT_TRUE(places.contains(combo_id));
    click(places.at(combo_id));
    // The list must really have opened, or the names below would be unchanged without the combo
    // having been tried.
    ASSERT_NE(open_window("##Combo_"), nullptr);
    click(ImVec2(650.0f, 380.0f));  // away from the list: it closes
    for (kvn_playlistitem_frame_step* cell : cells) EXPECT_EQ(cell->Transition, "transition_gone");
}

TEST_F(PlaylistCueCellsPanelTest, ClipStopAndResetCounterShowTheirLineAndTheCommonTabs) {
    for (const std::int32_t code : {kvn_playlistitem_clear::type_code, kvn_playlistitem_reset_counter::type_code}) {
        SCOPED_TRACE(code);
        grid().set_new_item(kvn_pack_position(0, 0), code);
        grid().select_position(kvn_pack_position(0, 0));
        // set_new_item has replaced the cell of the round before, so `drawn` is fetched again
        // before the next frame.
        drawn = grid().get_item(kvn_pack_position(0, 0)).target();
        frame(ImVec2(-100, -100));
        frame(ImVec2(-100, -100));
        ImGuiContext& g = *ImGui::GetCurrentContext();
        EXPECT_EQ(g.CurrentWindowStack.Size, 0);
        const ImGuiTabBar* bar = nullptr;
        // Free pool slots and tab bars without tabs are passed over; of the others the last one is
        // taken.
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            if (ImGuiTabBar* found = g.TabBars.TryGetMapData(n); found && found->Tabs.Size > 0) bar = found;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_GE(bar->Tabs.Size, 2) << "the kind's tab and the common tabs";
    }
}

TEST_F(PlaylistCueCellsPanelTest, TheFadeBarFillsTheBottomFifthOfTheCellUntilTheCueExit) {
    grid().set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_fade::type_code);
    auto& fade = dynamic_cast<kvn_playlistitem_fade&>(*grid().get_item(kvn_pack_position(0, 0)));
    fade.FadeTargetTime = 2000;
    // The clock counts in milliseconds here: a fade of 2000 started at 10000 is half done at
    // 11000, so the bar should end at the middle of the cell.
    services.now = 10000;
    fade.action();
    services.now = 11000;
    // This test needs the grid and not a settings panel. It draws the playlist itself and leaves
    // `drawn` null, so frame() must not be used here.
    const auto draw_tab = [&] {
        frame_over({20, 20, 20, 255}, [&] { playlist->draw_panel(kvn_rect(0, 0, host_width, host_height)); });
    };
    draw_tab();
    draw_tab();
    const auto& r = fade.get_cell_rect();
    // Over 40 pixels of width keeps the two probes more than 10 pixels from the bar's edge at
    // half-way. In a cell from 0 to 60 they read x 15 and 45, with the edge at 30.
    ASSERT_GT(r[2] - r[0], 40.0f);
    // Two pixels above the lower edge is inside the bottom fifth for cells more than 10 pixels
    // high.
    const int bottom = static_cast<int>(r[3]) - 2;
    const int quarter = static_cast<int>(r[0] + (r[2] - r[0]) * 0.25f);
    const int three_quarters = static_cast<int>(r[0] + (r[2] - r[0]) * 0.75f);
    const kvn_test::rgba yellow{255, 255, 0, 255};
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(quarter, bottom), yellow)) << "half-way: the left half";
    EXPECT_FALSE(kvn_test::near_colour(pixel_at(three_quarters, bottom), yellow));
    EXPECT_FALSE(kvn_test::near_colour(pixel_at(quarter, static_cast<int>((r[1] + r[3]) / 2.0f)), yellow))
        << "only the bottom fifth";

    // At 13000 the fade is 1000 past its end, and the bar stays full until post_action() takes it
    // away.
    services.now = 13000;
    draw_tab();
    EXPECT_TRUE(kvn_test::near_colour(pixel_at(three_quarters, bottom), yellow)) << "full at the end";
    fade.post_action();
    draw_tab();
    EXPECT_FALSE(kvn_test::near_colour(pixel_at(quarter, bottom), yellow)) << "gone at the cue exit";
}

}  // namespace
}  // namespace kvn_playlist_test
