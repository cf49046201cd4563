// The JavaScript cell's settings tab drawn in ImGui frames under Xvfb with
// the pointer and keys fed per frame: a source's tree node opens its
// editor, and Enter applies the typed text to every selected JavaScript
// cell, which compiles it.
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "playlist/cells/kvn_playlistitem_javascript.h"
#include "playlist/kvn_playlist_fixture.h"
#include "script/kvn_script_test_fixture.h"

namespace {

constexpr int host_width = 700;
constexpr int host_height = 400;

// Two JavaScript cells in one column, both selected, with only the first one's settings drawn.
// What the second cell receives can therefore only have come through the selection.
class ScriptCellPanel : public kvn_test::imgui_gl_test {
protected:
    ScriptCellPanel() : imgui_gl_test(host_width, host_height) {}
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(-100.0f, -100.0f);
        // Maps each ImGui key to itself, so a test can use ImGuiKey_Enter directly as an index
        // into KeysDown.
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        services.scripts = &engine;
        // The grid's size is stored before the playlist is built: one column and two cues,
        // matching the positions filled below.
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 2);
        playlist = std::make_unique<kvn_playlist>(services);
        for (std::uint32_t cue = 0; cue < 2; ++cue) {
            grid().set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_javascript::type_code);
            // The cast to a reference throws if the grid made another kind of cell. The stored
            // pointers do not own the cells.
            cells.push_back(&dynamic_cast<kvn_playlistitem_javascript&>(*grid().get_item(kvn_pack_position(0, cue))));
        }
        grid().select_position(kvn_pack_position(0, 0));
        grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    }
    // Undoes SetUp in reverse: the borrowed pointers go first, then the playlist that owns the
    // cells, then the main frame, and ImGui last.
    void TearDown() override {
        cells.clear();
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }

    // Input is set before the frame starts, because ImGui reads it once at the start of each
    // frame.
    void frame(ImVec2 pointer, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        frame_over({20, 20, 20, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(static_cast<float>(host_width), static_cast<float>(host_height)));
            ImGui::Begin("settings_host", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("area", ImVec2(600, 300), false);
            cells.front()->draw_settings();
            ImGui::EndChild();
            ImGui::End();
        });
    }
    // Hover, press and release each need a frame of their own, since ImGui acts on the change from
    // one frame to the next. The last frame lets the result of the click be drawn.
    void click(ImVec2 at) {
        frame(at);
        frame(at, true);
        frame(at);
        frame(at);
    }
    void key(int which) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[which] = true;
        frame(io.MousePos);
        io.KeysDown[which] = false;
        frame(io.MousePos);
    }
    // The characters wait in ImGui's queue until the next frame, and only an active text field
    // takes them, so click the editor first.
    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame(ImGui::GetIO().MousePos);
    }
    // The place the pointer first hovers the item id, scanning the area.
    std::optional<ImVec2> find(ImGuiID id) {
        // Two frames with the pointer outside clear any hover left from before.
        frame(ImVec2(-100.0f, -100.0f));
        frame(ImVec2(-100.0f, -100.0f));
        // Steps of 6 down and 16 across, so an item must be at least about that large to be sure
        // of being hit.
        for (float y = 24.0f; y < 250.0f; y += 6.0f) {
            for (float x = 2.0f; x < 420.0f; x += 16.0f) {
                frame(ImVec2(x, y));
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }
    // Goes through the slots of ImGui's tab bars, skipping unused ones, and gives 0 if no bar has
    // a selected tab.
    static ImGuiID selected_tab() {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(n); bar && bar->SelectedTabId != 0)
                return bar->SelectedTabId;
        }
        return 0;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    kvn_playlist_test::fake_services services;
    kvn_script_test::recording_script_services program{*cfg};
    kvn_script_engine engine{program};
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
    std::vector<kvn_playlistitem_javascript*> cells;
};

TEST_F(ScriptCellPanel, EnterAppliesTheTypedSourceToEverySelectedJavascriptCell) {
    for (int i = 0; i < 3; ++i) frame(ImVec2(-100.0f, -100.0f));
    ASSERT_NE(selected_tab(), 0u);
    // Rebuilds the id the way ImGui does, by hashing the label with the enclosing tab's id as
    // seed. The part after ## is not shown but counts in the hash, so the label must match
    // exactly.
    const ImGuiID node = ImHashStr("Source - on action##58", 0, selected_tab());
    const std::optional<ImVec2> node_at = find(node);
    ASSERT_TRUE(node_at);
    click(*node_at);
    // The open node is the seed here, and the editor can only be found once the click has opened
    // it.
    const std::optional<ImVec2> editor_at = find(ImHashStr("##JavascriptSource", 0, node));
    ASSERT_TRUE(editor_at);
    click(*editor_at);
    type("print_console('typed')");
    key(ImGuiKey_Enter);
    for (kvn_playlistitem_javascript* cell : cells) EXPECT_EQ(cell->JavaScriptSource, "print_console('typed')");
    // The test never tells this cell that its data changed, so the printed line shows that
    // applying the text also compiled it.
    cells.back()->action();
    EXPECT_EQ(program.console, (std::vector<std::string>{"typed\n"}));
    // Every Begin met its End, also in the frame where Enter was handled.
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

}  // namespace
