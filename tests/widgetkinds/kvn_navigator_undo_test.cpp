// The navigator's own undo history: which changes record a state, the view
// recorded last being shared by every navigator, walking the history back
// and forth, and one global undo step taking a navigator back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_navigator_fixture.h"
#include "widgets/undo/undo_group_scope.h"

namespace {

using kvn_test::drag;
using kvn_test::expect_rect_near;
using kvn_test::mouse;

using NavigatorUndo = kvn_test::navigator_test;

// The whole line is compared word for word below, so a change to the logged text has to be made
// here too.
const char* const redo_beyond_line = "Warning: template <class T> class kvn_undoable::redo() - redo beyond history";

// One navigator goes through all the gestures, so the counts add up: 1, 2, 2, 3, 3, and 4 at the
// end. A gesture is recorded only if it leaves a view different from the one recorded last.
TEST_F(NavigatorUndo, DrawnRectanglesViewDragsAndDoubleClicksRecordButClicksDoNot) {
    kvn_test::open_navigator& n = make_navigator();  // 200 pixels a unit from 100
    drag(n, {{110, 110}, {190, 170}});               // (0.05, 0.05, 0.45, 0.35)
    EXPECT_EQ(n.states(), 1u) << "drawn rectangle";
    // The press at 150 is (0.25, 0.25) in view units, inside the rectangle just drawn. 20 pixels
    // at 200 a unit shift the view by 0.1 in x and keep its size.
    drag(n, {{150, 150}, {170, 150}});  // inside the marked part: a view drag
    expect_rect_near(n.get_view(), kvn_rect(0.15f, 0.05f, 0.55f, 0.35f), 1e-6f);
    EXPECT_EQ(n.states(), 2u) << "view drag";
    drag(n, {{250, 250}});
    EXPECT_EQ(n.states(), 2u) << "a click without a drag";
    n.handle_mouseevent(mouse(kvn_mouse_kind::double_click, 250, 250));
    EXPECT_EQ(n.states(), 3u) << "double click";
    n.handle_mouseevent(mouse(kvn_mouse_kind::double_click, 250, 250));
    EXPECT_EQ(n.states(), 3u) << "the whole area again: the view recorded last";
    // A press inside the marked part that moves nothing: the same view.
    drag(n, {{120, 130}, {180, 190}});
    // The drag passes through another view but ends where it began, so only the drawn rectangle
    // before it adds the fourth state.
    drag(n, {{150, 160}, {152, 150}, {150, 160}});
    EXPECT_EQ(n.states(), 4u);
}

TEST_F(NavigatorUndo, TheViewRecordedLastIsSharedAndRecordedEvenWithUndoOff) {
    kvn_test::open_navigator& a = make_navigator();
    auto b = std::make_unique<kvn_test::open_navigator>();
    // Both navigators cover the same 200 pixel square, so the same mouse path gives both exactly
    // the same view.
    b->place(kvn_rect(100.0f, 100.0f, 300.0f, 300.0f));
    b->update();

    a.undo_enabled = false;
    drag(a, {{112, 114}, {196, 176}});
    EXPECT_EQ(a.states(), 0u);
    drag(*b, {{112, 114}, {196, 176}});
    EXPECT_EQ(b->states(), 0u) << "the same view as navigator a recorded last";
    // A different view is recorded at once, which shows that the missing state before came from
    // the shared last view and not from b's own settings.
    drag(*b, {{250, 250}, {290, 280}});
    EXPECT_EQ(b->states(), 1u);
}

TEST_F(NavigatorUndo, UndoAndRedoWalkTheHistoryAndCopyTheFieldsBack) {
    kvn_test::log_recorder log;
    kvn_test::open_navigator& n = make_navigator();
    const kvn_rect first(0.04f, 0.06f, 0.44f, 0.36f);
    drag(n, {{108, 112}, {188, 172}});
    // The press at 0.55 lies right of the first rectangle, which ends at 0.44, so this draws a new
    // one instead of dragging the view. The third drag starts outside the second rectangle for the
    // same reason.
    drag(n, {{210, 220}, {290, 280}});  // (0.55, 0.6, 0.95, 0.9)
    drag(n, {{120, 120}, {140, 130}});  // (0.1, 0.1, 0.2, 0.15)
    ASSERT_EQ(n.states(), 3u);

    n.place(kvn_rect(0.0f, 0.0f, 50.0f, 50.0f));  // moved since: the restored fields are the recorded ones
    n.undo();
    expect_rect_near(n.get_view(), kvn_rect(0.55f, 0.6f, 0.95f, 0.9f), 1e-6f);
    // These are the pixels from the time of recording. Worked out again from the 50 pixel square,
    // the left edge would be 27.5 instead of 210.
    expect_rect_near(n.get_view_screen(), kvn_rect(210.0f, 220.0f, 290.0f, 280.0f), 1e-3f);
    // The zoom is 1 / 0.4, from the view's width of 0.95 - 0.55. The offset uses its centre, 0.75,
    // and comes to -0.625.
    EXPECT_FLOAT_EQ(n.get_zoom(), 2.5f);
    EXPECT_NEAR(n.get_offset_x(), 2.5 * 0.5 - 0.75 * 2.5, 1e-5);
    n.undo();
    expect_rect_near(n.get_view(), first, 1e-6f);
    n.undo();  // the oldest state stays
    expect_rect_near(n.get_view(), first, 1e-6f);
    EXPECT_EQ(n.states(), 3u) << "undo records nothing";

    // Undo left all three states in place, so two steps lead from the oldest back to the newest
    // without a log line. The third has nowhere to go: it logs one line and leaves the view alone.
    n.redo();
    n.redo();
    expect_rect_near(n.get_view(), kvn_rect(0.1f, 0.1f, 0.2f, 0.15f), 1e-6f);
    EXPECT_TRUE(log.texts(wxLOG_Debug).empty());
    n.redo();
    const std::vector<std::string> lines = log.texts(wxLOG_Debug);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], redo_beyond_line);
    expect_rect_near(n.get_view(), kvn_rect(0.1f, 0.1f, 0.2f, 0.15f), 1e-6f);
}

TEST_F(NavigatorUndo, OneGlobalUndoTakesTheNavigatorBackOneState) {
    kvn_test::open_navigator& n = make_navigator();
    n.set_view(kvn_rect(0.3f, 0.3f, 0.7f, 0.7f));
    {
        // Each scope becomes one entry on the global undo stack, however many buttons are released
        // inside it. Two scopes therefore give two entries, while the navigator itself holds three
        // states.
        undo_group_scope frame(undo_step::needs_every_object);
        n.buttons()[1]->handle_mouseevent(mouse(kvn_mouse_kind::release, 5, 5));  // right
    }
    {
        undo_group_scope frame(undo_step::needs_every_object);
        // Moving right shifted the view by a tenth of its width, to (0.34, 0.3, 0.74, 0.7). Each
        // zoom takes a tenth of the width off both sides: x runs from 0.38 to 0.7, then from 0.412
        // to 0.668.
        n.buttons()[4]->handle_mouseevent(mouse(kvn_mouse_kind::release, 5, 5));  // zoom in
        n.buttons()[4]->handle_mouseevent(mouse(kvn_mouse_kind::release, 5, 5));
    }
    ASSERT_EQ(history.undo_stack.size(), 2u);
    EXPECT_EQ(n.states(), 3u);
    undo_redo_group(history.undo_stack, history.redo_stack, &kvn_widget::undo, history.beeper());
    // One state back, though the step held two zoom steps.
    expect_rect_near(n.get_view(), kvn_rect(0.38f, 0.34f, 0.7f, 0.66f), 1e-6f);
    // The stacks swap places for redo: the entry that undo moved over is taken from the redo stack
    // and goes back to the undo stack.
    undo_redo_group(history.redo_stack, history.undo_stack, &kvn_widget::redo, history.beeper());
    expect_rect_near(n.get_view(), kvn_rect(0.412f, 0.372f, 0.668f, 0.628f), 1e-6f);

    n.undo_enabled = false;
    n.buttons()[0]->handle_mouseevent(mouse(kvn_mouse_kind::release, 5, 5));
    EXPECT_EQ(n.states(), 3u);
}

}  // namespace
