// The dock spaces the panel groups build on their first start: node trees
// and panel rectangles, tabs and the tab strip that hides itself, split
// dragging, and groups or members without what they need.
#include <gtest/gtest.h>

#include "foundation/report/kvn_report.h"
#include "imgui/docking/kvn_imgui_dock_target.h"
#include "imgui/items/kvn_dpi_drag_guard.h"
#include "kvn_dock_test_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using namespace kvn_dock_test;

struct expected_window {
    std::string name;
    ImVec2 pos;   // with y below the tab strip when `tab_strip`
    ImVec2 size;  // height without the tab strip when `tab_strip`
    bool tab_strip;
    bool shown;
};

struct layout_case {
    group_spec spec;
    std::size_t node_count;
    std::vector<expected_window> windows;
};

// Host rectangle (100, 50) 800 x 600; splits leave 4 pixels between nodes.
const std::vector<layout_case> first_layouts = {
    {right_panels,
     1,
     {{"Output", {100, 50}, {800, 600}, true, true},
      {"Layers", {100, 50}, {800, 600}, true, false},
      {"Files", {100, 50}, {800, 600}, true, false},
      {"Tracks", {100, 50}, {800, 600}, true, false}}},
    // Audio analyser above, 0.2 of 596 pixels.
    {live_editor,
     3,
     {{"Audio Analyzer", {100, 50}, {800, 119}, false, true}, {"Live Editor", {100, 173}, {800, 477}, false, true}}},
    // The map below, 0.2 of 596 pixels.
    {preload_bank,
     3,
     {{"Preloads", {100, 50}, {800, 477}, false, true}, {"Trigger", {100, 531}, {800, 119}, false, true}}},
    // The settings panel below, 0.35; the grids share the rest as tabs.
    {playlist,
     3,
     {{"Panel", {100, 441}, {800, 209}, false, true},
      {"Playlist", {100, 50}, {800, 387}, true, true},
      {"Playlist 2", {100, 50}, {800, 387}, true, false}}},
    // Left 0.25 of 796, then right 0.25 of the 597 that remain.
    {{"sides", {{"Left", 0, 0.25f}, {"Right", 1, 0.25f}, {"Centre", -1, 0.5f}}},
     5,
     {{"Left", {100, 50}, {199, 600}, false, true},
      {"Centre", {303, 50}, {445, 600}, false, true},
      {"Right", {752, 50}, {148, 600}, false, true}}},
};

TEST(DockLayout, FirstLayoutsOfTheGroupsPlaceEveryPanelOnItsNode) {
    for (const layout_case& c : first_layouts) {
        SCOPED_TRACE(c.spec.sizer);
        kvn_layout_memory memory;
        frames f;
        group g(c.spec, memory);
        f.run([&] { g.draw(ImVec2(100, 50), ImVec2(800, 600)); }, 2);
        const float strip = ImGui::GetFrameHeight();
        const kvn_dock_space* space = kvn_dock_layer::current().space_of_node(g.dock_id());
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->tree.nodes().size(), c.node_count);
        // The home node is the one that remained last.
        const ImGuiID home = imgui_resolve_dock_node_id(g.dock_id());
        EXPECT_EQ(home, space->tree.central_node());
        for (const expected_window& w : c.windows) {
            SCOPED_TRACE(w.name);
            const ImGuiWindow* window = frames::window(w.name);
            ASSERT_NE(window, nullptr);
            const float top = w.tab_strip ? strip : 0.0f;
            EXPECT_EQ(window->Pos.x, w.pos.x);
            EXPECT_EQ(window->Pos.y, w.pos.y + top);
            EXPECT_EQ(window->Size.x, w.size.x);
            EXPECT_EQ(window->Size.y, w.size.y - top);
            EXPECT_EQ(g[w.name].drawn, w.shown);
            EXPECT_TRUE(g[w.name].docked);
            EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoTitleBar);
            EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoSavedSettings);
        }
        // Tabs with direction -1 sit in the home node.
        for (const member_spec& m : c.spec.members) {
            if (m.direction == -1) {
                EXPECT_TRUE(g[m.name].in_home_node) << m.name;
            }
        }
        EXPECT_FLOAT_EQ(memory.root_divider_position, 0.7f);
    }
}

TEST(DockLayout, ClickingATabShowsItsPanelAndTheStripHidesWithOnePanelLeft) {
    kvn_layout_memory memory;
    frames f;
    group g(right_panels, memory);
    const auto draw = [&] { g.draw(ImVec2(100, 50), ImVec2(800, 600)); };
    f.run(draw, 2);
    const ImRect tab = tab_rect("Tracks");
    ASSERT_GT(tab.GetWidth(), 0.0f);
    EXPECT_EQ(tab.Min.y, 50.0f);
    frames::mouse(tab.GetCenter(), true);
    f.run(draw);
    frames::mouse(tab.GetCenter(), false);
    f.run(draw, 2);
    EXPECT_TRUE(g["Tracks"].drawn);
    EXPECT_FALSE(g["Output"].drawn);
    EXPECT_FALSE(g["Layers"].drawn);

    // Three panels float away: the strip goes, the last panel fills its node.
    kvn_dock_layer& layer = kvn_dock_layer::current();
    for (const char* name : {"Output", "Layers", "Files"})
        layer.float_window(g.dock_id(), name, ImVec2(20, 20), ImVec2(300, 200));
    f.run(draw, 2);
    EXPECT_EQ(tab_rect("Tracks").GetWidth(), 0.0f) << "no tab strip drawn for one panel";
    const ImGuiWindow* tracks = frames::window("Tracks");
    EXPECT_EQ(tracks->Pos.y, 50.0f);
    EXPECT_EQ(tracks->Size.y, 600.0f);
    EXPECT_TRUE(g["Tracks"].drawn);
    // Floating panels keep a title bar and stay inside the canvas.
    const ImGuiWindow* output = frames::window("Output");
    EXPECT_FALSE(output->Flags & ImGuiWindowFlags_NoTitleBar);
    EXPECT_FALSE(g["Output"].docked);
    EXPECT_TRUE(g["Output"].drawn);
    EXPECT_EQ(output->Pos.x, 20.0f);

    // Back into the node: the strip returns with two tabs.
    layer.dock_back(g.dock_id(), "Output");
    f.run(draw, 2);
    EXPECT_GT(tab_rect("Output").GetWidth(), 0.0f);
    EXPECT_EQ(frames::window("Tracks")->Pos.y, 50.0f + ImGui::GetFrameHeight());
}

TEST(DockLayout, ATabDraggedOffTheStripFloatsFollowsThePointerAndMeetsTheDragGuard) {
    kvn_layout_memory memory;
    forget_logged_once_texts();
    kvn_test::log_recorder log;
    frames f;
    group g(right_panels, memory);
    // The pointer is over a monitor of another scale all along.
    g["Layers"].drag_situation_reader = [] {
        return kvn_dpi_drag_situation{wxRect(0, 0, 1920, 1040), 1.0f, wxPoint(2500, 300), {1, 1}, {1.5, 1.5}};
    };
    // Small enough to float anywhere on the canvas.
    const auto draw = [&] { g.draw(ImVec2(100, 50), ImVec2(400, 300)); };
    f.run(draw, 2);
    const ImVec2 tab = tab_rect("Layers").GetCenter();
    frames::mouse(tab, false);
    f.run(draw);
    frames::mouse(tab, true);
    f.run(draw);
    for (float y = tab.y; y <= 300.0f; y += 20.0f) {
        frames::mouse(ImVec2(tab.x, y), true);
        f.run(draw);
    }
    EXPECT_FALSE(g["Layers"].docked);
    frames::mouse(ImVec2(tab.x + 100, 400), true);
    f.run(draw, 2);
    frames::mouse(ImVec2(tab.x + 100, 400), false);
    f.run(draw, 2);
    const ImGuiWindow* layers = frames::window("Layers");
    EXPECT_FALSE(g["Layers"].docked);
    EXPECT_TRUE(g["Layers"].drawn);
    EXPECT_FALSE(layers->Flags & ImGuiWindowFlags_NoTitleBar);
    // Held by its title bar, under the pointer.
    EXPECT_TRUE(layers->TitleBarRect().Contains(ImVec2(tab.x + 100, 400))) << layers->Pos.x << ", " << layers->Pos.y;
    // Dragging the floating panel met the guard: one note for the run.
    EXPECT_EQ(log.texts(wxLOG_Message),
              std::vector<std::string>{"S025: Cannot drag UI windows to monitors with different DPI scale"});
    g["Layers"].drag_situation_reader = {};
    forget_logged_once_texts();
    // A double click on the title bar docks it back among the tabs.
    const ImVec2 title = layers->TitleBarRect().GetCenter();
    for (int click = 0; click < 2; ++click) {
        frames::mouse(title, true);
        f.run(draw);
        frames::mouse(title, false);
        f.run(draw);
    }
    f.run(draw, 2);
    EXPECT_TRUE(g["Layers"].docked);
    EXPECT_TRUE(g["Layers"].drawn) << "its tab is shown";
}

TEST(DockLayout, DraggingASplitMovesItAndAFloatingPanelIsKeptOnTheCanvas) {
    kvn_layout_memory memory;
    frames f;
    group g(live_editor, memory);
    const auto draw = [&] { g.draw(ImVec2(100, 50), ImVec2(800, 600)); };
    f.run(draw, 2);
    // The gap between the analyser (119 high) and the editor.
    frames::mouse(ImVec2(400, 50 + 119 + 2), false);
    f.run(draw);
    frames::mouse(ImVec2(400, 50 + 119 + 2), true);
    f.run(draw);
    frames::mouse(ImVec2(400, 350), true);
    f.run(draw);
    frames::mouse(ImVec2(400, 350), false);
    f.run(draw, 2);
    // The gap's middle follows the pointer: (350 - 50 - 2) / 596.
    EXPECT_EQ(frames::window("Audio Analyzer")->Size.y, 298.0f);
    EXPECT_EQ(frames::window("Live Editor")->Pos.y, 50.0f + 298 + 4);

    // A floating panel put beyond the canvas's edge comes back inside.
    kvn_dock_layer::current().float_window(g.dock_id(), "Audio Analyzer", ImVec2(1200, 700), ImVec2(300, 200));
    f.run(draw, 2);
    const ImGuiWindow* analyser = frames::window("Audio Analyzer");
    EXPECT_EQ(analyser->Pos.x, 1280.0f - 300);
    EXPECT_EQ(analyser->Pos.y, 800.0f - 200);
}

TEST(DockLayout, GroupsAndMembersWithoutWhatTheyNeedDrawPlainWindows) {
    kvn_layout_memory memory;
    frames f;
    kvn_imgui_sizer empty("empty_group", memory);
    member loose("Loose Panel");
    memory.root_divider_position = 0.3f;
    group short_name({"short_group", {{"Ab", -1, 0.5f}, {"Layers", 1, 0.3f}}}, memory);
    f.run(
        [&] {
            empty.build_dock_space(ImVec2(0, 0), ImVec2(200, 200), 0);
            short_name.draw(ImVec2(300, 0), ImVec2(400, 400));
            loose.draw();
        },
        2);
    // The host windows stand alone.
    ASSERT_NE(frames::window("empty_group"), nullptr);
    ASSERT_NE(frames::window("short_group"), nullptr);
    EXPECT_EQ(kvn_dock_layer::current().space_of_node(short_name.dock_id()), nullptr);
    // Members without a layout or a sizer begin as ordinary windows.
    for (const char* name : {"Ab", "Layers", "Loose Panel"}) {
        SCOPED_TRACE(name);
        const ImGuiWindow* window = frames::window(name);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->Flags & ImGuiWindowFlags_NoTitleBar);
    }
    EXPECT_TRUE(loose.drawn);
    EXPECT_FALSE(loose.docked);
    EXPECT_TRUE(short_name["Layers"].drawn);
    // Nothing was built, so nothing was reset.
    EXPECT_EQ(short_name["Ab"].dock_id, short_name.dock_id());
    EXPECT_FLOAT_EQ(memory.root_divider_position, 0.3f);
}

}  // namespace
