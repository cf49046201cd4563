// The pivot selection on the OpenGL path: press, drag and release
// sequences through handle_mouseevent with the selection, the Control key
// and the drag measured in the pixels of the last drawing (0.01 units a
// pixel here).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "kvn_pivots_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::placed_pivot;

// Checks which pivots a press leaves selected and how far the drag after it moves each one. A test
// places pivots with make(), feeds them mouse events and reads back their positions and the
// selection. The selection is shared through the application context, not held by a pivot, so what
// one step leaves in it decides what the next drag moves. A drag counts from the press, so the
// press has to be sent first.
struct press_drag_case {
    std::string name;
    std::vector<int> selected_before;  // indices into A, B, C
    bool ctrl;
    int pressed;
    int dx, dy;                                  // pixels
    std::vector<std::pair<float, float>> after;  // A, B, C
    std::vector<int> selected_after;
};

class PivotSelectionGL : public kvn_test::pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        // Drawn side by side, so every press lies on the canvas.
        make(0.2f, 0.2f, false, 0.0f, 0.0f);
        // The boxes start 200 pixels apart, which puts their centres at x 50, 250 and 450, all at
        // y 50. A drag of -50 along y therefore ends at 0, still on the canvas; one pixel further
        // and the move would be ignored.
        make(0.5f, 0.5f, false, 200.0f, 0.0f);
        make(0.8f, 0.8f, false, 400.0f, 0.0f);
    }
    placed_pivot& pivot(int i) { return *pivots[static_cast<std::size_t>(i)]; }
    // Walks the first three pivots in order, so the result is ascending whatever the order of
    // selection and can be compared as a plain vector. It needs three live pivots, and one made
    // later by a test has to be asked about through is_selected.
    std::vector<int> selected_indices() {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (kvn_pivot::is_selected(&pivot(i))) out.push_back(i);
        return out;
    }
    // Press at the centre of the pivot's box, then one drag move.
    void press_and_drag(placed_pivot& p, int dx, int dy) {
        const kvn_rect& r = p.get_screen_rect();
        const int cx = static_cast<int>(r.x1 + 50.0f);
        const int cy = static_cast<int>(r.y1 + 50.0f);
        send(p, kvn_mouse_kind::press, cx, cy);
        // With 100 pixels to a unit, a dx of 10 moves a pivot by 0.1. No release follows, so the
        // drag is still open when this returns.
        send(p, kvn_mouse_kind::drag, cx + dx, cy + dy);
    }
};

TEST_F(PivotSelectionGL, PressAndDragTable) {
    // Without Control both components count: 10 and -20 pixels take B from (0.5, 0.5) to (0.6,
    // 0.3). With Control just the larger one is kept, and a tie goes to y, so 20 and 20 give B
    // (0.5, 0.7). A Control press on an unselected pivot leaves the selection as it was, hence A
    // stays put while B and C move.
    const std::vector<press_drag_case> cases = {
        {"unselected press leaves it alone selected",
         {1, 2},
         false,
         0,
         10,
         0,
         {{0.3f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.8f}},
         {0}},
        {"selected press drags the whole group",
         {1, 2},
         false,
         1,
         10,
         -20,
         {{0.2f, 0.2f}, {0.6f, 0.3f}, {0.9f, 0.6f}},
         {1, 2}},
        {"Control press on an unselected pivot moves the others along y",
         {1, 2},
         true,
         0,
         10,
         30,
         {{0.2f, 0.2f}, {0.5f, 0.8f}, {0.8f, 1.1f}},
         {1, 2}},
        {"Control with equal components moves along y only",
         {1},
         true,
         1,
         20,
         20,
         {{0.2f, 0.2f}, {0.5f, 0.7f}, {0.8f, 0.8f}},
         {1}},
        {"Control with the larger x moves along x only",
         {1},
         true,
         1,
         -30,
         10,
         {{0.2f, 0.2f}, {0.2f, 0.5f}, {0.8f, 0.8f}},
         {1}},
        {"press with nothing selected selects the pivot",
         {},
         false,
         2,
         0,
         -50,
         {{0.2f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.3f}},
         {2}},
    };
    for (const press_drag_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the three pivots, so positions, selection and Control are all set again
        // before each press; otherwise a row would start from where the previous drag ended.
        pivot(0).set_position_xy(0.2f, 0.2f);
        pivot(1).set_position_xy(0.5f, 0.5f);
        pivot(2).set_position_xy(0.8f, 0.8f);
        kvn_pivot::clear_selection();
        for (int i : c.selected_before) kvn_pivot::set_selected(&pivot(i), true);
        host.ctrl = c.ctrl;
        press_and_drag(pivot(c.pressed), c.dx, c.dy);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pivot(i).get_x(), c.after[static_cast<std::size_t>(i)].first, 1e-5) << "pivot " << i;
            EXPECT_NEAR(pivot(i).get_y(), c.after[static_cast<std::size_t>(i)].second, 1e-5) << "pivot " << i;
        }
        EXPECT_EQ(selected_indices(), c.selected_after);
    }
}

TEST_F(PivotSelectionGL, StandaloneMovesAloneUnclampedAndClampedMembersStopAtTheUnitSquare) {
    // The returned reference stays good when more pivots are made, because the vector holds
    // pointers and growing it does not move the pivots themselves.
    placed_pivot& lone = make(0.9f, 0.9f, true, 600.0f, 0.0f);
    lone.clamp_to_unit = true;  // ignored: a standalone pivot is never moved by the selection
    kvn_pivot::set_selected(&pivot(0), true);
    press_and_drag(lone, 50, 50);
    EXPECT_NEAR(lone.get_x(), 1.4f, 1e-5);
    EXPECT_NEAR(lone.get_y(), 1.4f, 1e-5);
    EXPECT_FALSE(kvn_pivot::is_selected(&lone));
    EXPECT_EQ(selected_indices(), std::vector<int>{0}) << "the selection is left alone";
    EXPECT_NEAR(pivot(0).get_x(), 0.2f, 1e-6);

    pivot(1).clamp_to_unit = true;
    pivot(1).set_position_xy(0.5f, 0.3f);
    kvn_pivot::clear_selection();
    kvn_pivot::set_selected(&pivot(1), true);
    kvn_pivot::set_selected(&pivot(2), true);
    // 80 and -40 pixels would take B from (0.5, 0.3) to (1.3, -0.1), past the unit square on both
    // axes, so it stops at (1, 0). C gets the full offset, not the clamped one: 0.8 + 0.8 = 1.6.
    press_and_drag(pivot(1), 80, -40);
    EXPECT_FLOAT_EQ(pivot(1).get_x(), 1.0f);
    EXPECT_FLOAT_EQ(pivot(1).get_y(), 0.0f);
    EXPECT_NEAR(pivot(2).get_x(), 1.6f, 1e-5) << "only the member with the flag is clamped";
    EXPECT_NEAR(pivot(2).get_y(), 0.4f, 1e-5);
}

TEST_F(PivotSelectionGL, LockedDragsAndMovesOffTheCanvasAreIgnored) {
    // A drag of no distance leaves the pivot at 0.2 with the press open at (50, 50), ready for the
    // moves below.
    press_and_drag(pivot(0), 0, 0);
    pivot(0).drag_locked = true;
    // Unlocked, these 30 pixels from the press would take x from 0.2 to 0.5.
    send(pivot(0), kvn_mouse_kind::drag, 80, 50);
    EXPECT_FLOAT_EQ(pivot(0).get_x(), 0.2f);
    pivot(0).drag_locked = false;
    // The lock is off again, so it is the canvas bounds alone that reject x = 1010 and, in the
    // next move, y = -1.
    send(pivot(0), kvn_mouse_kind::drag, canvas_w + 10, 50);
    send(pivot(0), kvn_mouse_kind::drag, 50, -1);
    EXPECT_FLOAT_EQ(pivot(0).get_x(), 0.2f);
    EXPECT_FLOAT_EQ(pivot(0).get_y(), 0.2f);
}

TEST_F(PivotSelectionGL, AnUndrawnPivotIsNotMovedByADrag) {
    placed_pivot& fresh = make(0.5f, 0.5f);
    // Replaces the box from make() with an empty one, which offers no size to turn pixels into
    // units.
    fresh.place(kvn_rect());
    send(fresh, kvn_mouse_kind::press, 10, 10);
    send(fresh, kvn_mouse_kind::drag, 30, 30);
    EXPECT_FLOAT_EQ(fresh.get_x(), 0.5f);
    EXPECT_FLOAT_EQ(fresh.get_y(), 0.5f);
}

TEST_F(PivotSelectionGL, DragsReportMovingAndARightPressDragsLikeALeftOne) {
    kvn_pivot::set_selected(&pivot(1), true);
    const kvn_rect& r = pivot(1).get_screen_rect();
    send(pivot(1), kvn_mouse_kind::right_press, static_cast<int>(r.x1 + 50), 50);
    send(pivot(1), kvn_mouse_kind::drag, static_cast<int>(r.x1 + 60), 50);
    EXPECT_NEAR(pivot(1).get_x(), 0.6f, 1e-5);
    // Targets are numbered from 1 in the order of make(), so pivot(1) reports as 2. Without a
    // release there is no moved report yet.
    EXPECT_EQ(heard(2, kvn_pivot::kind_moving), 1);
    EXPECT_EQ(heard(2, kvn_pivot::kind_moved), 0);
}

TEST_F(PivotSelectionGL, PressOffsetIsMeasuredFromTheCentreAndRecentreDropsIt) {
    // The box spans 0 to 100 on both axes with its centre at (50, 50), so the offset is (60 - 50,
    // 45 - 50) in pixels.
    send(pivot(0), kvn_mouse_kind::press, 60, 45);
    EXPECT_EQ(pivot(0).get_press_offset(), (kvn_pivot::point{10.0, -5.0}));
    pivot(0).recentre_press();
    EXPECT_EQ(pivot(0).get_press_position(), (kvn_pivot::point{50.0, 50.0}));
    EXPECT_EQ(pivot(0).get_press_offset(), (kvn_pivot::point{0.0, 0.0}));
}

TEST_F(PivotSelectionGL, OwnerRoutedDragsFollowTheImGuiPressRule) {
    kvn_pivot::set_selected(&pivot(1), true);
    host.ctrl = true;
    pivot(0).begin_drag_at({3.0, 4.0});
    // Unlike a Control press through handle_mouseevent, which leaves an unselected pivot out,
    // begin_drag_at adds it.
    EXPECT_EQ(selected_indices(), (std::vector<int>{0, 1})) << "Control adds the pivot";
    // The second argument is the size in pixels of one unit: 20 / 100 moves both members by 0.2
    // along x. Control is still held, so the smaller y component is dropped.
    pivot(0).drag_by({20.0f, 10.0f}, {100.0f, 100.0f});
    EXPECT_NEAR(pivot(0).get_x(), 0.4f, 1e-5);
    EXPECT_NEAR(pivot(1).get_x(), 0.7f, 1e-5);
    EXPECT_FLOAT_EQ(pivot(1).get_y(), 0.5f);
    host.ctrl = false;
    pivot(2).begin_drag_at({0.0, 0.0});
    EXPECT_EQ(selected_indices(), std::vector<int>{2});
}

TEST_F(PivotSelectionGL, MembershipFollowsSetClearAndDestruction) {
    kvn_pivot::move_selection(0.5, 0.5, true);
    EXPECT_TRUE(owner->heard.empty()) << "an empty selection moves nothing";
    kvn_pivot::set_selection({&pivot(0), &pivot(2)});
    EXPECT_EQ(selected_indices(), (std::vector<int>{0, 2}));
    // Setting the selection to itself must keep both members, even where the argument refers to
    // the stored set.
    kvn_pivot::set_selection(kvn_pivot::get_selection());
    EXPECT_EQ(kvn_pivot::get_selection().size(), 2u);
    // Destroys the pivot while it is selected. It has to leave the selection by itself, or a
    // dangling pointer would stay behind for the next group move.
    pivots.erase(pivots.begin() + 2);
    EXPECT_EQ(kvn_pivot::get_selection().size(), 1u);
    EXPECT_TRUE(kvn_pivot::is_selected(&pivot(0)));
}

TEST_F(PivotSelectionGL, HoverShowsTheSizingCursorOnlyWhenAsked) {
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    // A main frame with a canvas: the leave warps the pointer over it.
    auto* frame_window = new wxFrame(nullptr, wxID_ANY, "pivot cursor test");
    auto* canvas = new wxWindow(frame_window, wxID_ANY);
    kvn_shell::set_main_windows(frame_window, canvas);
    wxWindow& frame = *frame_window;
    const wxCursor marker(wxCURSOR_CROSS);
    frame.SetCursor(marker);
    send(pivot(0), kvn_mouse_kind::hover, 50, 50);
    EXPECT_TRUE(frame.GetCursor().IsSameAs(marker)) << "nothing without the flag";
    pivot(0).sizing_cursor = true;
    send(pivot(0), kvn_mouse_kind::hover, 50, 50);
    const wxCursor sizing = frame.GetCursor();
    EXPECT_FALSE(sizing.IsSameAs(marker));
    send(pivot(0), kvn_mouse_kind::leave, 50, 50);
    EXPECT_FALSE(frame.GetCursor().IsSameAs(sizing)) << "the default cursor is back";
    // The shell lets go of both windows before the frame is destroyed, since the canvas goes with
    // its parent.
    kvn_shell::set_main_windows(nullptr, nullptr);
    frame_window->Destroy();
}

}  // namespace
