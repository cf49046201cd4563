// The settings tabs of the System Command, Shutdown and Load Show cells
// drawn in ImGui frames under Xvfb with the pointer fed per frame: the dry
// run and auto play switches reach every selected cell of the kind as one
// undo step, the Shutdown delays show only while their switch is on and the
// Load Show delay only while auto play is on; the command line has no text
// field.
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_load_show.h"
#include "playlist/cells/kvn_playlistitem_shutdown.h"
#include "playlist/cells/kvn_playlistitem_sys_command.h"

namespace kvn_playlist_test {
namespace {

// The child area is 600 by 300, so the scans, which stay below x 420 and y 110, keep inside both
// it and this window.
constexpr int host_width = 700;
constexpr int host_height = 400;

class PlaylistSystemCellsPanelTest : public kvn_test::imgui_gl_test {
protected:
    PlaylistSystemCellsPanelTest() : imgui_gl_test(host_width, host_height) {}
    // The base set-up runs first because the pointer is written to the ImGui IO. The services and
    // the grid's size must be in place before the playlist is constructed: one column and two cues
    // give selected_cells its cells at cues 0 and 1.
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGui::GetIO().MousePos = ImVec2(-100.0f, -100.0f);
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 2);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    // Takes things down in the reverse of the set-up order, so the playlist goes while the main
    // frame and the ImGui fixture still exist.
    void TearDown() override {
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }

    // Cells of the kind in both cues, both selected; the first one's panel
    // is drawn.
    template <class Cell>
    std::vector<Cell*> selected_cells() {
        std::vector<Cell*> cells;
        for (std::uint32_t cue = 0; cue < 2; ++cue) {
            grid().set_new_item(kvn_pack_position(0, cue), Cell::type_code);
            // Casting to a reference makes a cell of the wrong kind throw here instead of passing
            // a null pointer on to the checks.
            cells.push_back(&dynamic_cast<Cell&>(*grid().get_item(kvn_pack_position(0, cue))));
        }
        grid().select_position(kvn_pack_position(0, 0));
        // The toggle adds the second cell to the selection that select_position has just made.
        grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
        drawn = cells.front();
        return cells;
    }
    // Draws one frame with the given pointer and button state. It dereferences drawn, so
    // selected_cells has to run before it.
    void frame(ImVec2 pointer, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        frame_over({20, 20, 20, 255}, [&] {
            // Pinning the host window to the origin makes pointer positions and panel positions
            // share one coordinate system.
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(static_cast<float>(host_width), static_cast<float>(host_height)));
            ImGui::Begin("settings_host", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("area", ImVec2(600, 300), false);
            drawn->draw_settings();
            ImGui::EndChild();
            ImGui::End();
        });
    }
    // ImGui acts on a press followed by a release over the same item, so the pointer first hovers,
    // then presses, then releases. The last frame draws the panel once more with the changed
    // values.
    void click(ImVec2 at) {
        frame(at);
        frame(at, true);
        frame(at);
        frame(at);
    }
    // The item ids that the pointer hovers over the area, each with the
    // first place it was hovered, scanned in rows.
    std::map<ImGuiID, ImVec2> scan(float top, float bottom) {
        std::map<ImGuiID, ImVec2> found;
        // These frames let the panel appear and settle with nothing hovered before positions are
        // recorded.
        frame(ImVec2(-100.0f, -100.0f));
        frame(ImVec2(-100.0f, -100.0f));
        // Probes every 6 pixels down and 16 across, so a smaller item can be missed. From 24 to
        // 110 that is 15 rows (24 to 108) of 27 points (2 to 418), or 405 frames.
        for (float y = top; y < bottom; y += 6.0f) {
            for (float x = 2.0f; x < 420.0f; x += 16.0f) {
                frame(ImVec2(x, y));
                const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
                // HoveredId still holds the result of the frame just drawn, and 0 means nothing is
                // hovered. Keeping only the first hit records the topmost probed row of an item.
                if (id != 0 && !found.contains(id)) found[id] = ImVec2(x, y);
            }
        }
        frame(ImVec2(-100.0f, -100.0f));
        return found;
    }
    // Rebuilds the id ImGui gives an item inside the selected tab: the label, including its ##
    // part, hashed with the tab's id as seed. A frame must have drawn the tab first. Without one
    // the result is 0, which scan never stores, so a lookup fails cleanly.
    static ImGuiID tab_item_id(const char* label) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(n); bar && bar->SelectedTabId != 0)
                return ImHashStr(label, 0, bar->SelectedTabId);
        }
        return 0;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    // Declared after the history it refers to, so it is destroyed before it.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
    // Not owned: the grid keeps the cell, and selected_cells sets this.
    kvn_playlistitem* drawn = nullptr;
};

TEST_F(PlaylistSystemCellsPanelTest, TheSystemCommandDryRunReachesEverySelectedCellAsOneUndoStep) {
    const auto cells = selected_cells<kvn_playlistitem_sys_command>();
    const auto places = scan(24.0f, 110.0f);
    const ImGuiID dry_run_id = tab_item_id("dry-run (only dialog, no real action)##136");
    ASSERT_TRUE(places.contains(dry_run_id));
    EXPECT_TRUE(places.contains(tab_item_id("...##1")));
    EXPECT_TRUE(places.contains(tab_item_id("...##2")));
    // Closes whatever the cell creation and selection left pending, so the step counted below
    // comes from the click alone.
    history.commit_pending();
    const std::size_t steps = history.undo_stack.size();
    click(places.at(dry_run_id));
    for (auto* cell : cells) EXPECT_FALSE(cell->OnlyDoDryRun);
    history.commit_pending();
    EXPECT_EQ(history.undo_stack.size(), steps + 1);
    // A single undo has to restore both cells, which shows that they were changed in one step.
    history.undo_last();
    for (auto* cell : cells) EXPECT_TRUE(cell->OnlyDoDryRun);
    // No text field: the command line comes from the selector or a file.
    EXPECT_TRUE(services.modal_dialogs.requests().empty());
    click(places.at(tab_item_id("...##1")));
    ASSERT_EQ(services.modal_dialogs.requests().size(), 1u);
    // An empty window stack shows that each Begin was matched by an End, also in the frame where
    // the dialog was requested.
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

TEST_F(PlaylistSystemCellsPanelTest, TheShutdownDelaysShowWhileTheirSwitchIsOn) {
    const auto cells = selected_cells<kvn_playlistitem_shutdown>();
    auto places = scan(24.0f, 110.0f);
    const ImGuiID software_delay = tab_item_id("Software Shutdown (ms)##65");
    const ImGuiID system_delay = tab_item_id("System Shutdown (ms)##86");
    const ImGuiID system_switch = tab_item_id("##System");
    EXPECT_TRUE(places.contains(software_delay));
    EXPECT_FALSE(places.contains(system_delay));
    ASSERT_TRUE(places.contains(system_switch));
    const float system_row = places.at(system_switch).y;
    click(places.at(system_switch));
    for (auto* cell : cells) EXPECT_TRUE(cell->DoSystem);
    // The narrow range probes two rows, 3 pixels above and 3 below the switch: for a switch found
    // at 60, rows 57 and 63. The delay therefore has to appear beside its switch.
    EXPECT_TRUE(scan(system_row - 3.0f, system_row + 4.0f).contains(system_delay));
    const ImGuiID dry_run_id = tab_item_id("dry-run (only dialog, no real action)##103");
    ASSERT_TRUE(places.contains(dry_run_id));
    // Uses the place found before the delay appeared, so it also relies on the dry run switch not
    // having moved away.
    click(places.at(dry_run_id));
    for (auto* cell : cells) EXPECT_FALSE(cell->OnlyDryRun);
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

TEST_F(PlaylistSystemCellsPanelTest, AutoPlayReachesEverySelectedLoadShowCellAndHidesTheDelay) {
    const auto cells = selected_cells<kvn_playlistitem_load_show>();
    auto places = scan(24.0f, 110.0f);
    const ImGuiID auto_play = tab_item_id("Auto play after load##77");
    const ImGuiID delay = tab_item_id("Auto play delay##85");
    ASSERT_TRUE(places.contains(auto_play));
    ASSERT_TRUE(places.contains(delay));
    // The row is kept before the click because the delay can no longer be found afterwards.
    const float delay_row = places.at(delay).y;
    click(places.at(auto_play));
    for (auto* cell : cells) EXPECT_FALSE(cell->auto_play);
    EXPECT_FALSE(scan(delay_row - 3.0f, delay_row + 4.0f).contains(delay));
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

}  // namespace
}  // namespace kvn_playlist_test
