// What the settings file keeps across a restart, the focus restore of the
// first frames, and the rule that docks a panel back into its home node.
#include <gtest/gtest.h>

#include <string>

#include "imgui/docking/kvn_imgui_dock_target.h"
#include "kvn_dock_test_fixture.h"

namespace {

using namespace kvn_dock_test;

const ImVec2 right_pos(900, 0), right_size(380, 800);
const ImVec2 live_pos(0, 0), live_size(880, 800);

// A first start of both groups, with a split dragged, a tab chosen and a
// panel floated, with memory; answers the settings file ImGui would write.
std::string first_run_settings(kvn_layout_memory& memory) {
    frames f;
    group right(right_panels, memory);
    group live(live_editor, memory);
    const auto draw = [&] {
        right.draw(right_pos, right_size);
        live.draw(live_pos, live_size);
    };
    f.run(draw, 3);
    kvn_dock_layer& layer = kvn_dock_layer::current();
    layer.find_node(live.dock_id())->ratio = 0.5f;
    layer.select_tab(right.dock_id(), "Tracks");
    layer.float_window(right.dock_id(), "Files", ImVec2(10, 10), ImVec2(300, 200));
    f.run(draw, 2);
    return ImGui::SaveIniSettingsToMemory();
}

// A new context that reads the settings file before its first frame.
class restarted : public frames {
public:
    explicit restarted(const std::string& settings) {
        ImGui::LoadIniSettingsFromMemory(settings.c_str(), settings.size());
    }
};

TEST(DockRestart, FirstStartResetsTheDividerAndTheRememberedFocus) {
    kvn_layout_memory memory;
    memory.root_divider_position = 0.3f;
    memory.last_focused_window_name = "Layers";
    frames f;
    group right(right_panels, memory);
    std::vector<bool> output_focused;
    for (int frame = 0; frame < 4; ++frame) {
        f.run([&] { right.draw(right_pos, right_size); });
        output_focused.push_back(frames::focused("Output"));
    }
    EXPECT_FLOAT_EQ(memory.root_divider_position, 0.7f);
    // The default member takes the focus once every member passed twice.
    EXPECT_EQ(output_focused, (std::vector<bool>{false, false, true, true}));
    EXPECT_FALSE(right.sizer.restore_focus);
    EXPECT_EQ(memory.last_focused_window_name, "Output") << "the focused panel is remembered";
}

TEST(DockRestart, TheSettingsFileKeepsLayoutRatiosTabsAndFloatingPanels) {
    kvn_layout_memory memory;
    const std::string settings = first_run_settings(memory);
    EXPECT_NE(settings.find("[KvnDock]["), std::string::npos) << settings;

    memory.root_divider_position = 0.3f;
    restarted f(settings);
    group right(right_panels, memory);
    group live(live_editor, memory);
    const auto draw = [&] {
        right.draw(right_pos, right_size);
        live.draw(live_pos, live_size);
    };
    f.run(draw);
    // The first frame already shows the kept layout.
    EXPECT_EQ(frames::window("Audio Analyzer")->Size.y, 398.0f) << "ratio 0.5 of 796";
    EXPECT_TRUE(right["Tracks"].drawn);
    EXPECT_FALSE(right["Output"].drawn);
    EXPECT_FALSE(right["Files"].docked);
    EXPECT_EQ(frames::window("Files")->Pos.x, 10.0f);
    EXPECT_EQ(frames::window("Files")->Pos.y, 10.0f);
    EXPECT_EQ(frames::window("Files")->Size.x, 300.0f);
    EXPECT_EQ(frames::window("Files")->Size.y, 200.0f);
    f.run(draw, 3);
    // Not a first start: the divider is not reset.
    EXPECT_FLOAT_EQ(memory.root_divider_position, 0.3f);
}

// Changes the live editor's record of a saved layout: its first node line
// (the root, split) is the line at `at`.
using record_damage = void (*)(std::string& settings, std::size_t root_line);

void drop_upper_node(std::string& settings, std::size_t root_line) {
    // The live editor's upper node loses its record.
    const std::size_t at = settings.find("Node=", root_line + 1);
    ASSERT_NE(at, std::string::npos);
    settings.erase(at, settings.find('\n', at) + 1 - at);
}

void root_ratio_out_of_range(std::string& settings, std::size_t root_line) {
    // Node=id,parent,axis,ratio in millionths,central
    std::size_t field = root_line;
    for (int comma = 0; comma < 3; ++comma) field = settings.find(',', field) + 1;
    settings.replace(field, settings.find(',', field) - field, "5000000");
}

TEST(DockRestart, ARecordThatIsNoTreeCountsAsNoSavedLayout) {
    for (const auto& [name, damage] : {std::pair<const char*, record_damage>{"a node missing", drop_upper_node},
                                       {"a split ratio above 1", root_ratio_out_of_range}}) {
        SCOPED_TRACE(name);
        kvn_layout_memory memory;
        std::string settings = first_run_settings(memory);
        const std::size_t root_line = settings.find("Node=", settings.find("[KvnDock]"));
        ASSERT_NE(root_line, std::string::npos);
        damage(settings, root_line);
        memory.root_divider_position = 0.3f;
        restarted f(settings);
        group right(right_panels, memory);
        group live(live_editor, memory);
        f.run([&] {
            right.draw(right_pos, right_size);
            live.draw(live_pos, live_size);
        });
        EXPECT_FLOAT_EQ(memory.root_divider_position, 0.7f) << "built afresh";
        EXPECT_EQ(frames::window("Audio Analyzer")->Size.y, 159.0f) << "0.2 of 796";
    }
}

struct focus_case {
    const char* remembered;
    const char* focused;     // after the restore
    int frame;               // the frame (counted from 1) it takes the focus in
    const char* not_before;  // a panel that must not have the focus before
};

TEST(DockRestart, FocusRestoreGivesTheRememberedPanelOrTheDefaultOneAndShowsItsTab) {
    kvn_layout_memory memory;
    const std::string settings = first_run_settings(memory);
    const focus_case cases[] = {
        {"Layers", "Layers", 2, "Output"},
        {"Nothing Like It", "Output", 3, "Layers"},
        {"Files", "Files", 2, "Output"},  // a floating panel
    };
    for (const focus_case& c : cases) {
        SCOPED_TRACE(c.remembered);
        memory.last_focused_window_name = c.remembered;
        restarted f(settings);
        group right(right_panels, memory);
        int focused_in = 0;
        for (int frame = 1; frame <= 5; ++frame) {
            f.run([&] { right.draw(right_pos, right_size); });
            if (!focused_in && frames::focused(c.focused)) focused_in = frame;
            if (frame < c.frame) {
                EXPECT_FALSE(frames::focused(c.not_before)) << "frame " << frame;
            }
        }
        EXPECT_EQ(focused_in, c.frame);
        EXPECT_TRUE(right[c.focused].drawn) << "its tab is shown";
        EXPECT_EQ(memory.last_focused_window_name, c.focused);
    }
}

TEST(DockRestart, AShortFirstMemberNameBuildsNoLayoutButTheFocusIsRestored) {
    kvn_layout_memory memory;
    memory.root_divider_position = 0.3f;
    memory.last_focused_window_name = "Layers";
    frames f;
    group g({"short_group", {{"Ab", -1, 0.5f}, {"Layers", -1, 0.5f}}}, memory);
    f.run([&] { g.draw(ImVec2(0, 0), ImVec2(400, 400)); }, 3);
    EXPECT_EQ(kvn_dock_layer::current().space_of_node(g.dock_id()), nullptr);
    EXPECT_TRUE(frames::focused("Layers"));
    EXPECT_FLOAT_EQ(memory.root_divider_position, 0.3f);
}

TEST(DockRestart, TheOnlyPanelStillDockedGoesBackToTheHomeNode) {
    kvn_layout_memory memory;
    frames f;
    group live(live_editor, memory);
    const auto draw = [&] { live.draw(live_pos, live_size); };
    f.run(draw, 2);
    kvn_dock_layer& layer = kvn_dock_layer::current();
    const ImGuiID top = layer.window_dock_node(live.dock_id(), "Audio Analyzer");
    layer.float_window(live.dock_id(), "Live Editor", ImVec2(50, 50), ImVec2(300, 300));
    f.run(draw);
    // Docked, but above the home node.
    EXPECT_TRUE(live["Audio Analyzer"].docked);
    EXPECT_FALSE(live["Audio Analyzer"].in_home_node);
    f.run(draw, 3);
    EXPECT_TRUE(live["Audio Analyzer"].in_home_node);
    EXPECT_NE(layer.window_dock_node(live.dock_id(), "Audio Analyzer"), top);
    EXPECT_EQ(live.sizer.pending_member, nullptr);
    // Its old node is gone: the panel fills the dock space.
    EXPECT_EQ(frames::window("Audio Analyzer")->Size.x, live_size.x);
    EXPECT_EQ(frames::window("Audio Analyzer")->Size.y, live_size.y);
    EXPECT_FALSE(live["Live Editor"].docked);
}

TEST(DockRestart, OfSeveralPanelsDockedAwayFromHomeTheLastGoesBack) {
    kvn_layout_memory memory;
    frames f;
    group g({"sides", {{"Left", 0, 0.25f}, {"Right", 1, 0.25f}, {"Centre", -1, 0.5f}}}, memory);
    const auto draw = [&] { g.draw(ImVec2(0, 0), ImVec2(800, 600)); };
    f.run(draw, 2);
    kvn_dock_layer& layer = kvn_dock_layer::current();
    const ImGuiID left = layer.window_dock_node(g.dock_id(), "Left");
    layer.float_window(g.dock_id(), "Centre", ImVec2(50, 50), ImVec2(300, 300));
    f.run(draw);
    EXPECT_FALSE(g["Left"].in_home_node);
    EXPECT_FALSE(g["Right"].in_home_node);
    f.run(draw, 3);
    EXPECT_TRUE(g["Right"].in_home_node) << "the last docked member in list order";
    EXPECT_EQ(layer.window_dock_node(g.dock_id(), "Right"), imgui_resolve_dock_node_id(g.dock_id()));
    EXPECT_EQ(layer.window_dock_node(g.dock_id(), "Left"), left);
    EXPECT_EQ(g.sizer.pending_member, nullptr);
}

}  // namespace
