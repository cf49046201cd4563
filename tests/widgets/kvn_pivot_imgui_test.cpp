// The pivot's ImGui handle in a bare ImGui context: presses and drags of
// the handle windows with the selection and Control rules, the end of a
// drag recording the undo states, the right click, arrow-key nudges and
// the per-frame clamp of selected handles.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

#include "kvn_pivots_fixture.h"

namespace {

using kvn_test::placed_pivot;

constexpr float pivot_host_side = 400.0f;  // the host's content area, pixels
constexpr double pivot_handle_px = 20.0;

// There is no window or platform backend. The tests write mouse and key state straight into
// ImGuiIO, and it takes effect when frame() runs the next time.
class PivotImGui : public kvn_test::pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640.0f, 480.0f);
        // Without a settings file no window positions are read from or written to disk, so runs do
        // not influence one another.
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 30.0f;
        // Maps each ImGui key to the index of the same number in KeysDown, which is what key()
        // relies on.
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which ImGui needs before NewFrame
        // when no renderer does it. The pixels are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // Without padding the content area equals the full 400 pixel window, so the conversion in
        // centre_of() holds exactly.
        ImGui::GetStyle().WindowPadding = ImVec2(0.0f, 0.0f);
        // The default minimum of 32 pixels is larger than a 20 pixel handle.
        ImGui::GetStyle().WindowMinSize = ImVec2(4.0f, 4.0f);
        // Outside the host window, so nothing is hovered until a test moves the pointer.
        io.MousePos = ImVec2(600.0f, 460.0f);
    }
    void TearDown() override {
        ImGui::DestroyContext(context);
        pivot_test::TearDown();
    }

    // One frame: the host window at the display's corner and every pivot's
    // handle in it; the results of draw_with_label are kept.
    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(pivot_host_side, pivot_host_side));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        // Refilled in the order of the pivots, so dragging[i] describes pivot i in the latest
        // frame only.
        dragging.clear();
        for (std::size_t i = 0; i < pivots.size(); ++i) {
            // The index gives each handle an ImGui id of its own, and the leading ## keeps the
            // label from being shown.
            const wxString label = wxString::Format("##pivot%zu", i);
            dragging.push_back(pivots[i]->draw_with_label(label, true, pivot_handle_px, 1.0));
        }
        ImGui::End();
        ImGui::Render();
    }
    // The centre of a pivot's handle (ImGui pixels, y down).
    static ImVec2 centre_of(const kvn_pivot& p) {
        // Pivot y grows upwards and ImGui y downwards. A pivot at (0.25, 0.2) is centred on pixel
        // (100, 320).
        return ImVec2(pivot_host_side * p.get_x(), pivot_host_side - pivot_host_side * p.get_y());
    }
    void pointer(ImVec2 at, bool down) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[0] = down;
    }
    // Press on the handle, drag by (dx, dy) pixels (y down) in two moves.
    void press_and_drag(const kvn_pivot& p, float dx, float dy) {
        // Taken once, before anything moves. Asking for the centre again later would add the
        // movement already made to the drag.
        const ImVec2 start = centre_of(p);
        pointer(start, false);
        // A frame with the button up comes first so that ImGui sees the pointer over the handle
        // before the press. The button is still down when this method ends; release() finishes the
        // drag.
        frame();
        pointer(start, true);
        frame();
        pointer(ImVec2(start.x + dx / 2, start.y + dy / 2), true);
        frame();
        pointer(ImVec2(start.x + dx, start.y + dy), true);
        frame();
    }
    void release() {
        ImGui::GetIO().MouseDown[0] = false;
        frame();
    }
    void key(ImGuiKey which, bool down) { ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[which]] = down; }
    // Indices come out in ascending order, whatever the order of selection, so they can be
    // compared directly with the tables.
    std::vector<int> selected_indices() {
        std::vector<int> out;
        for (std::size_t i = 0; i < pivots.size(); ++i)
            if (kvn_pivot::is_selected(pivots[i].get())) out.push_back(static_cast<int>(i));
        return out;
    }

    ImGuiContext* context = nullptr;
    std::vector<bool> dragging;
};

struct imgui_drag_case {
    std::string name;
    std::vector<int> selected_before;
    bool ctrl;
    int pressed;
    float dx, dy;  // ImGui pixels, y down: 4 pixels are 0.01 units
    std::vector<std::pair<float, float>> after;
    std::vector<int> selected_after;
};

TEST_F(PivotImGui, PressAndDragTable) {
    // The first row moves 40 pixels right and 20 up, which is +0.1 and +0.05, for the pressed
    // pivot alone. In the third, 40 exceeds 12, so only y changes, by +0.1, for both selected
    // pivots. In the fourth the components are equal and y is chosen: 20 pixels down take 0.7 to
    // 0.65.
    const std::vector<imgui_drag_case> cases = {
        {"unselected press leaves it alone selected",
         {1, 2},
         false,
         0,
         40.0f,
         -20.0f,
         {{0.35f, 0.25f}, {0.5f, 0.5f}, {0.7f, 0.7f}},
         {0}},
        {"selected press drags the group",
         {1, 2},
         false,
         1,
         -40.0f,
         0.0f,
         {{0.25f, 0.2f}, {0.4f, 0.5f}, {0.6f, 0.7f}},
         {1, 2}},
        {"Control press adds the pivot and moves along the longer axis",
         {1},
         true,
         0,
         12.0f,
         -40.0f,
         {{0.25f, 0.3f}, {0.5f, 0.6f}, {0.7f, 0.7f}},
         {0, 1}},
        {"Control with equal components moves along y only",
         {},
         true,
         2,
         20.0f,
         20.0f,
         {{0.25f, 0.2f}, {0.5f, 0.5f}, {0.7f, 0.65f}},
         {2}},
    };
    for (const imgui_drag_case& c : cases) {
        SCOPED_TRACE(c.name);
        pivots.clear();
        make(0.25f, 0.2f);
        make(0.5f, 0.5f);
        make(0.7f, 0.7f);
        kvn_pivot::clear_selection();
        for (int i : c.selected_before) kvn_pivot::set_selected(pivots[static_cast<std::size_t>(i)].get(), true);
        host.ctrl = c.ctrl;
        press_and_drag(*pivots[static_cast<std::size_t>(c.pressed)], c.dx, c.dy);
        // Read while the button is still down; after release() the same entry must be false.
        EXPECT_TRUE(dragging[static_cast<std::size_t>(c.pressed)]);
        release();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(pivots[i]->get_x(), c.after[i].first, 1e-4) << "pivot " << i;
            EXPECT_NEAR(pivots[i]->get_y(), c.after[i].second, 1e-4) << "pivot " << i;
        }
        EXPECT_EQ(selected_indices(), c.selected_after);
        EXPECT_FALSE(dragging[static_cast<std::size_t>(c.pressed)]);
        // The modifier is shared by the rows, so it is put back before the next one.
        host.ctrl = false;
    }
}

TEST_F(PivotImGui, TheEndOfADragRecordsOneStateForEverySelectedPivot) {
    placed_pivot& a = make(0.2f, 0.2f);
    placed_pivot& b = make(0.6f, 0.6f);
    kvn_pivot::set_selection({&a, &b});
    press_and_drag(a, 40.0f, 0.0f);
    EXPECT_EQ(a.states(), 0u) << "nothing while dragging";
    // At least one, since how many are sent depends on the number of frames in which the handle
    // moved.
    EXPECT_GE(heard(1, kvn_pivot::kind_handle_dragged), 1);
    release();
    EXPECT_EQ(a.states(), 1u);
    EXPECT_EQ(b.states(), 1u);
    EXPECT_EQ(history.pending_step.objects.size(), 2u);
    // The drag was horizontal, so the handle's y is still that of the press: 400 - 80 = 320 in
    // ImGui pixels.
    EXPECT_FLOAT_EQ(static_cast<float>(a.get_press_offset().second), canvas_h - centre_of(a).y + 0.0f)
        << "the press is kept from the bottom of the canvas";
}

TEST_F(PivotImGui, AStandaloneHandleMovesAloneUnclampedAndUntinted) {
    placed_pivot& lone = make(0.9f, 0.5f, true);
    placed_pivot& other = make(0.2f, 0.2f);
    kvn_pivot::set_selected(&other, true);
    // 80 pixels are 0.2 units, which takes x from 0.9 past the limit of 1 that selected handles
    // are held to.
    press_and_drag(lone, 80.0f, 0.0f);
    release();
    EXPECT_NEAR(lone.get_x(), 1.1f, 1e-4);
    EXPECT_EQ(selected_indices(), std::vector<int>{1});
    EXPECT_EQ(lone.states(), 0u);
}

TEST_F(PivotImGui, ARightClickOnTheHandleTellsTheTarget) {
    placed_pivot& p = make(0.5f, 0.5f);
    pointer(centre_of(p), false);
    // Lets ImGui register the hover before the right button goes down. The down and up frames
    // together must give a single notification.
    frame();
    ImGui::GetIO().MouseDown[1] = true;
    frame();
    ImGui::GetIO().MouseDown[1] = false;
    frame();
    EXPECT_EQ(heard(1, kvn_pivot::kind_handle_right_click), 1);
}

TEST_F(PivotImGui, HeldArrowKeysNudgeASelectedHandleUpToTheEdgeAndRecordOnceOnRelease) {
    placed_pivot& p = make(0.97f, 0.5f);
    placed_pivot& unselected = make(0.5f, 0.5f);
    kvn_pivot::set_selected(&p, true);
    shift = true;
    key(ImGuiKey_RightArrow, true);
    // Five steps from 0.97 would reach 1.02, so the clamp takes hold in the fourth frame.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FLOAT_EQ(p.get_x(), 1.0f) << "0.01 a frame with Shift, clamped at 1";
    EXPECT_FLOAT_EQ(unselected.get_x(), 0.5f);
    EXPECT_EQ(p.states(), 0u) << "nothing while the key is held";
    key(ImGuiKey_RightArrow, false);
    frame();
    // The second frame after the key goes up checks that the state is recorded once and not again
    // while the key stays up.
    frame();
    EXPECT_EQ(p.states(), 1u);
    shift = false;
    key(ImGuiKey_DownArrow, true);
    frame();
    frame();
    EXPECT_NEAR(p.get_y(), 0.498f, 1e-6) << "0.001 a frame without Shift";
    // Five frames to the right and two down. The two frames spent against the edge count too,
    // though x no longer changed in them.
    EXPECT_EQ(heard(1, kvn_pivot::kind_handle_dragged), 7);
}

TEST_F(PivotImGui, SelectedHandlesAreClampedEveryFrame) {
    placed_pivot& in = make(1.5f, -0.5f);
    placed_pivot& out = make(1.5f, -0.5f);
    in.set_z(2.0f);
    kvn_pivot::set_selected(&in, true);
    // No input is given: the pointer rests outside the host and no key is down. Drawing the handle
    // is enough to bring a selected pivot back into 0..1 on all three axes.
    frame();
    EXPECT_FLOAT_EQ(in.get_x(), 1.0f);
    EXPECT_FLOAT_EQ(in.get_y(), 0.0f);
    EXPECT_FLOAT_EQ(in.get_z(), 1.0f);
    EXPECT_FLOAT_EQ(out.get_x(), 1.5f) << "unselected handles keep their place";
}

}  // namespace
