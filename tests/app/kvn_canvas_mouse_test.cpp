// The main canvas's mouse routing with made-up toolkit events: button kinds,
// the double-click latch, the mouse capture, ImGui's ownership of the
// mouse and the loss of the capture.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <vector>

#include <wx/frame.h>
#include <wx/window.h>

#include "kvn_canvas_input_fixture.h"

namespace {

using kvn_test::widget_event;
namespace mouse = kvn_mouse_kind;

// Adds nothing to the fixture. SetUp leaves the pointer at (50, 50), inside the widget that covers
// x from 0 to 200 of the 400 pixel wide canvas, so an event sent without point_at lands on that
// widget.
class CanvasMouse : public kvn_test::canvas_input_test {};

TEST_F(CanvasMouse, ButtonsReachTheWidgetUnderThePointerWithTheirKinds) {
    struct button_case {
        wxEventType down, up;
        bool left, right;
        std::vector<widget_event> expected;
    };
    // The buttons count 0 left, 1 middle, 2 right and 4 for the second extra button. Only the
    // right one has press and release kinds of its own: a middle click gives press and release
    // with button 1, a right click right_press and right_release with button 2.
    for (const button_case& c :
         {button_case{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, true, false, {{mouse::press, 0}, {mouse::release, 0}}},
          button_case{wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, false, false, {{mouse::press, 1}, {mouse::release, 1}}},
          button_case{
              wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, false, true, {{mouse::right_press, 2}, {mouse::right_release, 2}}},
          button_case{wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, false, false, {{mouse::press, 4}, {mouse::release, 4}}}}) {
        SCOPED_TRACE(c.expected.front().button);
        widget->events.clear();
        EXPECT_TRUE(mouse(c.down));
        EXPECT_TRUE(canvas->HasCapture()) << "a press captures the mouse";
        EXPECT_TRUE(mouse(c.up));
        EXPECT_FALSE(canvas->HasCapture());
        EXPECT_EQ(widget->events, c.expected);
    }
    // Four buttons with a press and a release each make 8; this list, unlike the widget's, is not
    // cleared between the rounds.
    EXPECT_EQ(mice.got.size(), 8u) << "the receivers get every event first";
}

TEST_F(CanvasMouse, AfterADoubleClickTheReleaseAndTheDragsUntilTheNextPressAreSwallowed) {
    struct step {
        wxEventType type;
        bool left_held;
        std::vector<widget_event> expected;  // what the widget gets from it
    };
    // The double click sets a latch that swallows its own release and the motions with the button
    // held. A plain motion still gives a hover but does not end the latch: the held motion after
    // it is swallowed too. Only the next press clears it, and then the same motion arrives as a
    // drag. Motions carry button -1.
    const std::vector<step> steps = {
        {wxEVT_LEFT_DOWN, true, {{mouse::press, 0}}},
        {wxEVT_LEFT_UP, false, {{mouse::release, 0}}},
        {wxEVT_LEFT_DCLICK, true, {{mouse::double_click, 0}}},
        {wxEVT_LEFT_UP, false, {}},
        {wxEVT_MOTION, true, {}},
        {wxEVT_MOTION, false, {{mouse::hover, -1}}},
        {wxEVT_MOTION, true, {}},
        {wxEVT_LEFT_DOWN, true, {{mouse::press, 0}}},
        {wxEVT_MOTION, true, {{mouse::drag, -1}}},
        {wxEVT_LEFT_UP, false, {{mouse::release, 0}}},
    };
    int number = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << number++);
        widget->events.clear();
        mouse(s.type, s.left_held);
        EXPECT_EQ(widget->events, s.expected);
    }
    // Never cleared in the loop, so all ten steps must be in it, the three swallowed ones
    // included.
    EXPECT_EQ(mice.got.size(), steps.size()) << "the receivers get the swallowed events too";
}

TEST_F(CanvasMouse, TheCaptureStaysWhileDraggingOutAndGoesWithAPlainMotionOutside) {
    mouse(wxEVT_LEFT_DOWN);
    ASSERT_TRUE(canvas->HasCapture());
    // At (450, -20) the pointer is past the right edge and above the top of the 400 x 300 canvas.
    point_at(canvas_w + 50, -20);
    widget->events.clear();
    EXPECT_TRUE(mouse(wxEVT_MOTION, true));
    EXPECT_TRUE(canvas->HasCapture()) << "dragging out keeps the capture";
    EXPECT_EQ(widget->events, (std::vector<widget_event>{{mouse::leave, 0}, {mouse::drag_outside, -1}}))
        << "the pressed widget is left, yet gets the drag";

    // Back inside with the button held, then (as after a swallowed release)
    // a plain motion inside keeps it and one outside releases it.
    point_at(20, 20);
    // No release was sent, so the canvas still holds the mouse although this motion reports no
    // button.
    mouse(wxEVT_MOTION, false);
    EXPECT_TRUE(canvas->HasCapture()) << "a motion over the canvas keeps the capture";
    point_at(-5, 20);
    // Both lists are emptied here so that the checks below see only the motion outside, which must
    // reach neither the widget nor the receivers.
    widget->events.clear();
    mice.got.clear();
    EXPECT_FALSE(mouse(wxEVT_MOTION, false)) << "passed on to the toolkit";
    EXPECT_FALSE(canvas->HasCapture());
    EXPECT_TRUE(widget->events.empty());
    EXPECT_TRUE(mice.got.empty());
}

TEST_F(CanvasMouse, AReleaseOutsideTheCanvasEndsTheCaptureWithoutReachingTheWidgets) {
    mouse(wxEVT_RIGHT_DOWN);
    ASSERT_TRUE(canvas->HasCapture());
    // One pixel past the right edge, at x = 401, with the height still within the canvas: leaving
    // on one side is enough.
    point_at(canvas_w + 1, 10);
    widget->events.clear();
    EXPECT_FALSE(mouse(wxEVT_RIGHT_UP));
    EXPECT_FALSE(canvas->HasCapture());
    EXPECT_TRUE(widget->events.empty());
}

TEST_F(CanvasMouse, ImGuiOwnsTheMouseOverItsItemsWhenItWantsItOrAWidgetHoldsIt) {
    // A different widget from the one under the pointer, so that holding the mouse is not mixed up
    // with being hovered.
    kvn_test::recording_widget holder;
    struct owner_case {
        const char* name;
        bool item_active;
        bool imgui_wants;
        bool widget_holds;
        bool imgui_owns;
    };
    // ImGui owns the mouse only with an active item and, besides that, either its own wish for the
    // mouse or a widget that holds it. The third case has the item alone and the fourth both of
    // the others without an item; neither is enough.
    for (const owner_case c : {owner_case{"active item, ImGui wants the mouse", true, true, false, true},
                               owner_case{"active item, a widget holds the mouse", true, false, true, true},
                               owner_case{"active item alone", true, false, false, false},
                               owner_case{"ImGui wants it, nothing of it under the mouse", false, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // The pointer hovers the widget first.
        mouse(wxEVT_MOTION);
        // The hover must be in place first, since the leave event expected below can only come
        // from a widget that was hovered.
        ASSERT_EQ(hovered_widget(), widget->self());
        widget->events.clear();
        mice.got.clear();
        // Fakes an item in use without drawing one: any ID that is not zero will do, and no window
        // is needed for it.
        if (c.item_active) ImGui::SetActiveID(ImHashStr("probe item"), nullptr);
        ImGui::GetIO().WantCaptureMouse = c.imgui_wants;
        registry->active_widget = c.widget_holds ? holder.self() : kvn_wptr<kvn_widget>();

        const bool handled = mouse(wxEVT_MOTION);

        // Cleared before the checks, so that the hover motion of the next round goes to the widget
        // again and not to ImGui.
        ImGui::ClearActiveID();
        ImGui::GetIO().WantCaptureMouse = false;
        EXPECT_EQ(handled, !c.imgui_owns) << "ImGui's events are passed on to the toolkit";
        EXPECT_EQ(mice.got.empty(), c.imgui_owns);
        if (c.imgui_owns) {
            EXPECT_EQ(widget->events, (std::vector<widget_event>{{mouse::leave, 0}})) << "the hovered widget left";
            EXPECT_FALSE(hovered_widget());
        } else {
            // What the widget gets in these cases is left open; only the lone leave event is ruled
            // out, as that would mean ImGui had taken over.
            EXPECT_NE(widget->events, (std::vector<widget_event>{{mouse::leave, 0}}));
        }
        // Drops the reference to the holder, which would otherwise count as holding the mouse
        // during the next round's first motion.
        registry->active_widget = kvn_wptr<kvn_widget>();
    }
}

// While the canvas holds the mouse the toolkit sends the frame no key hook:
// a release must give it back whoever takes the event, or the menus' keys
// stay dead until the pointer leaves the canvas.
TEST_F(CanvasMouse, AReleaseGivesTheMouseBackWhenImGuiTookItOrAfterADoubleClick) {
    mouse(wxEVT_LEFT_DOWN, true);
    ASSERT_TRUE(canvas->HasCapture());
    // ImGui takes over between the press and the release, so the canvas has to let go for an event
    // that it does not route to its widgets.
    ImGui::SetActiveID(ImHashStr("probe item"), nullptr);
    ImGui::GetIO().WantCaptureMouse = true;
    mouse(wxEVT_LEFT_UP);
    ImGui::ClearActiveID();
    ImGui::GetIO().WantCaptureMouse = false;
    EXPECT_FALSE(canvas->HasCapture()) << "a release ImGui takes";

    mouse(wxEVT_LEFT_DOWN, true);
    mouse(wxEVT_LEFT_UP);
    mouse(wxEVT_LEFT_DCLICK, true);
    // Taken by hand, so that the canvas surely holds the mouse when the swallowed release arrives.
    canvas->CaptureMouse();
    mouse(wxEVT_LEFT_UP);
    EXPECT_FALSE(canvas->HasCapture()) << "the release after a double click";
}

TEST_F(CanvasMouse, EnterLeaveAndWheelEventsReachOnlyTheReceivers) {
    for (const wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MAGNIFY}) mouse(type);
    // Compares the order as well: each event arrives once, as it was sent.
    EXPECT_EQ(mice.got, (std::vector<wxEventType>{wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MAGNIFY}));
    EXPECT_TRUE(widget->events.empty());
}

TEST_F(CanvasMouse, AfterShutDownBeganMouseEventsAreNotHandled) {
    // The flag is shared by the whole program; TearDown clears it, so the next test starts with
    // input allowed.
    kvn_shell::set_shutting_down(true);
    EXPECT_FALSE(mouse(wxEVT_LEFT_DOWN));
    EXPECT_FALSE(canvas->HasCapture());
    EXPECT_TRUE(mice.got.empty());
    EXPECT_TRUE(widget->events.empty());
}

TEST_F(CanvasMouse, LosingTheCaptureEmptiesTheRegistrysInteractionReferences) {
    kvn_test::recording_widget other;
    for (const bool through_frame : {false, true}) {
        SCOPED_TRACE(through_frame ? "the frame's capture loss" : "the canvas's capture loss");
        // All four references are filled in each round, because the loss in the first round has
        // already emptied them.
        registry->active_widget = widget->self();
        registry->last_pressed_widget = widget->self();
        registry->copied_widget = other.self();
        registry->drop_target = other.self();
        wxMouseCaptureLostEvent lost;
        // send() always goes through the canvas, so the frame's event is handed to the frame's own
        // handler here.
        if (through_frame) {
            lost.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(lost);
        } else {
            send(lost);
        }
        EXPECT_FALSE(registry->active_widget);
        EXPECT_FALSE(registry->last_pressed_widget);
        EXPECT_FALSE(registry->copied_widget);
        EXPECT_FALSE(registry->drop_target);
    }
}

}  // namespace

// Another of the program's windows has the keyboard focus (the output window
// after kiosk mode, the log window): a press on the canvas takes the focus,
// so that ImGui gets the pointer and the click acts.
TEST_F(CanvasMouse, APressTakesTheKeyboardFocusFromAnotherWindowOfTheProgram) {
    // Placed below the main frame, which starts at y = 40 and is 300 high, so the two do not
    // overlap.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other window", wxPoint(1400, 400), wxSize(200, 150));
    auto* field = new wxWindow(other, wxID_ANY);
    other->Show();
    other->Raise();
    field->SetFocus();
    // The display reports a change of focus through events, so the loop must run before FindFocus
    // can show it.
    const bool other_focused =
        kvn_test::pump_until([&] { return wxWindow::FindFocus() == field; }, std::chrono::seconds(5));
    // If the focus never moved away, the canvas may have it already and the press would prove
    // nothing. The failure is reported at the end, after the window is gone.
    if (other_focused) {
        mouse(wxEVT_LEFT_DOWN);
        EXPECT_TRUE(kvn_test::pump_until([&] { return wxWindow::FindFocus() == canvas; }, std::chrono::seconds(5)))
            << "the focus stayed on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetLabel() : wxString("none"));
        // Gives back the capture that the press took, before the other window is destroyed.
        mouse(wxEVT_LEFT_UP);
    }
    // Destroy only marks a top-level window for deletion, which takes its child field along; the
    // short pump below lets the toolkit carry it out inside this test.
    other->Destroy();
    kvn_test::pump_until([] { return false; }, std::chrono::milliseconds(20));
    // Comes last because a failed ASSERT returns at once and would leave the other window open for
    // the tests that follow.
    ASSERT_TRUE(other_focused) << "the other window did not take the focus";
}
