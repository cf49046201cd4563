// Real pointer and key input: the program starts inside the test process,
// xdotool moves the display's pointer, clicks and types through the X
// server, and the test watches what ImGui, the key receivers and a probe
// widget drawn every frame get. Each test moves the pointer and takes the
// keyboard focus, so CTest runs them alone.
#include <gtest/gtest.h>

#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "app/kvnApp.h"
#include "app/kvn_frame_clock.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_js_console_placement.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "imgui/backend/kvn_widget_imgui_dummy.h"
#include "kvn_canvas_input_fixture.h"
#include "kvn_running_program.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_frame_times.h"

namespace {

using kvn_test::key_record;
using kvn_test::pump_until;
using kvn_test::widget_event;
using std::chrono::milliseconds;
using clock_type = std::chrono::steady_clock;
namespace mouse = kvn_mouse_kind;

// What ImGui showed during one frame.
struct imgui_frame {
    // False while ImGui is given no pointer position, which is how the tests see that the pointer
    // belongs to a widget and not to ImGui.
    bool mouse_valid;
    // The wheel steps handled since the previous frame, added up. ImGui clears the sum with each
    // frame, so one burst of steps shows in one entry.
    float wheel;
};

// A top-layer widget: every frame it records a screen rectangle on the
// canvas's left part for the hit test, draws one ImGui window on the right
// part and notes what ImGui saw of the mouse. The registry owns it.
class probe_widget : public kvn_test::recording_widget {
public:
    // Canvas pixels, y down: the widget's part and the ImGui window.
    static constexpr int widget_right = 300;
    // The window covers x 500 to 700 and y 100 to 300, clear of the widget's part, which ends at x
    // 300. The two pointer targets, (100, 150) and (550, 150), therefore each hit just one of
    // them.
    static constexpr int window_left = 500, window_top = 100, window_size = 200;

    void draw() override {
        const int height = kvn_shell::canvas_height();
        // The rectangle spans the full canvas height, so it covers the same pixels whether y is
        // counted from the top or the bottom.
        add_screen_rect(t_screen_rect_entry{kvn_rect(0, 0, widget_right, static_cast<float>(height)), 0.5, get_id()});
        ImGui::SetNextWindowPos(ImVec2(window_left, window_top));
        ImGui::SetNextWindowSize(ImVec2(window_size, window_size));
        ImGui::Begin("input probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("probe");
        ImGui::End();
        // One entry is added per draw, so the size of this list is also the frame counter that
        // SetUp and wait_frames read.
        frames.push_back({ImGui::IsMousePosValid(), ImGui::GetIO().MouseWheel});
    }

    std::vector<imgui_frame> frames;
};

// A top-layer widget with an ImGui window below the probe's: a button that
// counts its clicks and a text field, which it gives the keyboard when
// asked. The registry owns it.
class tap_probe : public kvn_widget {
public:
    // Canvas pixels, y down.
    static constexpr int window_left = 500, window_top = 330, window_width = 200, window_height = 120;
    static constexpr int button_x = 8, button_y = 8, button_width = 100, button_height = 30;

    int get_type_id() const override { return kvn_widget_kind::panel; }
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(window_left, window_top));
        ImGui::SetNextWindowSize(ImVec2(window_width, window_height));
        ImGui::Begin("tap probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorPos(ImVec2(button_x, button_y));
        if (ImGui::Button("tap", ImVec2(button_width, button_height))) ++clicks;
        // The request applies to the next item submitted, so it has to stay directly before the
        // text field. The flag is then cleared so that the focus is asked for in one frame only.
        if (focus_text) ImGui::SetKeyboardFocusHere();
        focus_text = false;
        ImGui::InputText("##field", text.data(), text.size());
        ImGui::End();
    }

    int clicks = 0;
    bool focus_text = false;
    // The places after the four letters are zero, so the buffer is a terminated string from the
    // start and the field can hold up to 15 characters.
    std::array<char, 16> text{'a', 'b', 'c', 'd'};
};

// The mouse events the receivers got, with the time each came.
class timing_mouse_receiver : public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override {
        if (event.GetWheelRotation() != 0) wheel_at.push_back(clock_type::now());
        // Reports the event as not consumed, so the receiver only takes the time of each wheel
        // step and does not claim the event for itself.
        return t_eventreceiver_event_result::event_not_consumed;
    }
    std::vector<clock_type::time_point> wheel_at;
};

// Starts the program for each test, adds the probe widget and the background receivers, and lets
// the test body run once frames are drawn and the canvas has the keyboard. A fatal failure in
// SetUp skips the body but still runs TearDown, which therefore touches nothing but the keys and
// the program.
class RealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.start());
        app_ = program_.app.get();
        frame_ = program_.frame;
        canvas_ = program_.canvas;
        probe_ = new probe_widget;
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(probe_);
        keys_.add_background_receiver();
        wheel_.add_background_receiver();
        ASSERT_TRUE(pump_until([this] { return probe_->frames.size() >= 3; }, std::chrono::seconds(20)))
            << "the program draws no frames";
        focus_canvas();
    }

    // The modifiers are released first because the X server outlives the test: a test that stops
    // between its keydown and keyup would otherwise leave Control and Shift held for the next one.
    void TearDown() override {
        xdo("keyup ctrl shift");
        program_.stop();
    }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }

    // The X server gives the frame the keyboard; the toolkit then gives it
    // to the canvas.
    void focus_canvas() {
        // The process id keeps the name distinct from that of another test process on the same
        // display.
        program_.focus_frame("kvn input test " + std::to_string(::getpid()));
        canvas_->SetFocus();
        ASSERT_TRUE(pump_until([this] { return wxWindow::FindFocus() == canvas_; }, std::chrono::seconds(5)))
            << "the canvas did not get the keyboard focus";
    }

    // Canvas pixels (y down) to the screen.
    wxPoint screen_of(int x, int y) const { return canvas_->ClientToScreen(wxPoint(x, y)); }

    // With --sync, xdotool returns once the pointer has moved on the server. The program still has
    // to handle the motion, so a test that depends on it waits for frames or for a visible effect
    // afterwards.
    void move_pointer_to(const wxPoint& screen) {
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
    }

    // Frames drawn from now on.
    bool wait_frames(std::size_t count) {
        // The goal is an absolute list size: with 40 frames recorded and a count of 3 it waits for
        // 43. The list must not be cleared during the wait, and a false result means five seconds
        // passed first.
        const std::size_t until = probe_->frames.size() + count;
        return pump_until([&] { return probe_->frames.size() >= until; }, std::chrono::seconds(5));
    }

    // The probe's events without hover moves and leaves, which the pointer's
    // way across the canvas adds.
    std::vector<widget_event> probe_clicks() const {
        // Each call builds a new list from the events so far, so a wait has to call it again
        // inside its condition to see later events.
        std::vector<widget_event> clicks;
        for (const widget_event& e : probe_->events) {
            if (e.kind != mouse::hover && e.kind != mouse::leave) clicks.push_back(e);
        }
        return clicks;
    }

    wxPoint over_probe_widget() const { return screen_of(100, 150); }
    wxPoint over_probe_window() const {
        return screen_of(probe_widget::window_left + 50, probe_widget::window_top + 50);
    }

    kvn_test::running_program program_;
    kvnApp* app_ = nullptr;
    kvnFrame* frame_ = nullptr;
    kvnGLCanvas* canvas_ = nullptr;
    probe_widget* probe_ = nullptr;
    kvn_test::recording_key_receiver keys_;
    timing_mouse_receiver wheel_;
};

TEST_F(RealInput, ImGuiSeesTheMouseOnlyOverItsPlaceholders) {
    // The second round starts with the pointer on the widget, so the change is checked both into
    // and out of the ImGui window.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        move_pointer_to(over_probe_window());
        EXPECT_TRUE(pump_until([this] { return probe_->frames.back().mouse_valid; }, std::chrono::seconds(3)))
            << "ImGui never saw the pointer over its window";
        // The hit test counts y from the bottom: the point 150 pixels below the top of a 600 pixel
        // high canvas is looked up at y 450.
        const std::vector<kvn_wptr<kvn_widget>> under = find_topmost_widgets_at(
            probe_widget::window_left + 50, kvn_shell::canvas_height() - (probe_widget::window_top + 50));
        ASSERT_FALSE(under.empty());
        EXPECT_EQ(under.front()->get_type_id(), kvn_widget_imgui_dummy::kind) << "a placeholder covers the window";

        move_pointer_to(over_probe_widget());
        EXPECT_TRUE(pump_until([this] { return !probe_->frames.back().mouse_valid; }, std::chrono::seconds(3)))
            << "ImGui still sees the pointer over a widget";
        // The position has to stay invalid over further frames, so a single frame without the
        // mouse is not enough to pass.
        ASSERT_TRUE(wait_frames(3));
        EXPECT_FALSE(probe_->frames.back().mouse_valid);
    }
}

// xdotool presses and releases within a millisecond, well inside one frame.
TEST_F(RealInput, AShortClickAndShortKeyTapsEachReachImGui) {
    auto* taps = new tap_probe;
    kvn_app_context::current().registry()->add_top_layer_widget_ptr(taps);
    // The button's centre: x is 500 + 8 + 50 = 558 and y is 330 + 8 + 15 = 353, in canvas pixels.
    move_pointer_to(screen_of(tap_probe::window_left + tap_probe::button_x + tap_probe::button_width / 2,
                              tap_probe::window_top + tap_probe::button_y + tap_probe::button_height / 2));
    // The new window must be drawn, and ImGui must have seen the pointer over the button, before
    // the click comes.
    ASSERT_TRUE(wait_frames(3));
    xdo("click 1");
    EXPECT_TRUE(pump_until([taps] { return taps->clicks > 0; }, std::chrono::seconds(3))) << "the click was lost";
    // A click counted twice would show up in these extra frames, which is why the exact count is
    // compared only after them.
    ASSERT_TRUE(wait_frames(3));
    EXPECT_EQ(taps->clicks, 1);

    taps->focus_text = true;
    // ImGui gives the field the focus in a frame after the one that asks for it, so the keys have
    // to wait.
    ASSERT_TRUE(wait_frames(3));
    // End undoes the selection of the whole text that the focus made.
    xdo("key End");
    // End must take effect before the deletions: with the text still selected, the first BackSpace
    // would remove all four letters and "a" could never be left.
    ASSERT_TRUE(wait_frames(3));
    // Three taps take "abcd" to "a". Taps that merged within a frame would leave more letters
    // behind.
    xdo("key BackSpace BackSpace BackSpace");
    EXPECT_TRUE(pump_until([taps] { return std::string(taps->text.data()) == "a"; }, std::chrono::seconds(3)))
        << "left: " << taps->text.data();
}

TEST_F(RealInput, TypedKeysReachTheReceiversInOrderAndInLowerCase) {
    move_pointer_to(over_probe_widget());
    xdo("key --delay 40 a b");
    // Two keys with a key-down, a character and a key-up each make six records.
    ASSERT_TRUE(pump_until([this] { return keys_.got.size() >= 6; }, std::chrono::seconds(3)));
    // A condition that is never true just runs the event loop for the given time. Any surplus
    // event arrives in that time and makes the exact comparison fail.
    pump_until([] { return false; }, milliseconds(100));
    // The key events carry the key's own (upper-case) character.
    EXPECT_EQ(keys_.got, (std::vector<key_record>{{kvn_wxkeyevent::key_down, 'a', 'A'},
                                                  {kvn_wxkeyevent::character, 'a', 'a'},
                                                  {kvn_wxkeyevent::key_up, 'a', 'A'},
                                                  {kvn_wxkeyevent::key_down, 'b', 'B'},
                                                  {kvn_wxkeyevent::character, 'b', 'b'},
                                                  {kvn_wxkeyevent::key_up, 'b', 'B'}}));
}

TEST_F(RealInput, ControlCRunsCopyWhenReleasedAndSendsNoKeyUp) {
    move_pointer_to(over_probe_widget());
    // Names the probe as the widget pressed last, so the copy shortcut has a target without a
    // click, whose events would add to the record.
    kvn_app_context::current().registry()->last_pressed_widget = probe_->self();
    // The letter is released while Control is still held.
    xdo("keydown ctrl key c keyup ctrl");
    ASSERT_TRUE(pump_until([this] { return !probe_->hooks.empty(); }, std::chrono::seconds(3)))
        << testing::PrintToString(keys_.got);
    // Control's key-up comes after the copy. The search for a stray key-up and the check of the
    // linking state both need the whole key sequence to have been handled.
    pump_until(
        [this] {
            return std::any_of(keys_.got.begin(), keys_.got.end(), [](const key_record& r) {
                return r.kind == kvn_wxkeyevent::key_up && r.code == WXK_CONTROL;
            });
        },
        std::chrono::seconds(3));
    EXPECT_EQ(probe_->hooks, std::vector<std::string>{"copy"});
    EXPECT_EQ(kvn_app_context::current().registry()->copied_widget.target(), probe_);
    // Key-up records hold the lower-case letter as their code, as in the typed keys test, so 'c'
    // is the code to look for.
    for (const key_record& r : keys_.got) {
        EXPECT_FALSE(r.kind == kvn_wxkeyevent::key_up && r.code == 'c') << "a key-up for the shortcut's letter";
    }
    ASSERT_FALSE(keys_.got.empty());
    EXPECT_EQ(keys_.got.front(), (key_record{kvn_wxkeyevent::key_down, WXK_CONTROL, WXK_NONE}));
    EXPECT_EQ(kvn_app_context::current().transform_linking().linking(), 1) << "Control was released last";
}

TEST_F(RealInput, ADoubleClickSwallowsItsReleaseAndTheDragsUntilTheNextPress) {
    move_pointer_to(over_probe_widget());
    ASSERT_TRUE(wait_frames(2));
    // The 80 ms between the clicks is short enough for the toolkit to report the second press as a
    // double click.
    xdo("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(pump_until([this] { return probe_clicks().size() >= 3; }, std::chrono::seconds(3)))
        << testing::PrintToString(probe_->events);
    // Gives a release after the double click time to arrive, so that its absence from the list
    // means something.
    pump_until([] { return false; }, milliseconds(150));
    // The toolkit makes no second press of its own before the double click.
    EXPECT_EQ(probe_clicks(),
              (std::vector<widget_event>{{mouse::press, 0}, {mouse::release, 0}, {mouse::double_click, 0}}))
        << "the release after the double click reaches no widget";

    // Starts the record afresh, so that the first entry checked at the end is the new press and
    // not the one before the double click.
    probe_->events.clear();
    xdo("mousedown 1");
    // A move of 20 pixels to x 120 stays within the widget's 300 pixels, so this is a drag inside
    // it and not one outside.
    move_pointer_to(over_probe_widget() + wxPoint(20, 0));
    ASSERT_TRUE(pump_until([this] { return !probe_clicks().empty() && probe_clicks().back().kind == mouse::drag; },
                           std::chrono::seconds(3)))
        << "the next press ends the latch: drags reach the widget again";
    xdo("mouseup 1");
    ASSERT_TRUE(pump_until([this] { return probe_clicks().back().kind == mouse::release; }, std::chrono::seconds(3)));
    EXPECT_EQ(probe_clicks().front(), (widget_event{mouse::press, 0}));
}

TEST_F(RealInput, ARightClickPressesAndReleasesWithItsOwnKinds) {
    move_pointer_to(over_probe_widget());
    ASSERT_TRUE(wait_frames(2));
    xdo("click 3");
    ASSERT_TRUE(pump_until([this] { return probe_clicks().size() >= 2; }, std::chrono::seconds(3)));
    // The second value tells the buttons apart: X button 3 is recorded as 2, where the left
    // button's events carry 0.
    EXPECT_EQ(probe_clicks(), (std::vector<widget_event>{{mouse::right_press, 2}, {mouse::right_release, 2}}));
    EXPECT_FALSE(canvas_->HasCapture());
}

TEST_F(RealInput, DraggingOutOfTheCanvasKeepsTheCaptureUntilTheRelease) {
    move_pointer_to(over_probe_widget());
    ASSERT_TRUE(wait_frames(2));
    xdo("mousedown 1");
    ASSERT_TRUE(pump_until([this] { return canvas_->HasCapture(); }, std::chrono::seconds(3)));
    // Across the probe's part and the rest of the canvas, out on the right.
    const wxSize client = canvas_->GetClientSize();
    // On a canvas 1000 pixels wide the stops are x 200, 500, 990, 1020 and 1040, so the last two
    // lie outside while y stays inside. Waiting for a frame at each stop lets the program handle
    // the moves one by one instead of as a single jump.
    for (const int x : {200, client.x / 2, client.x - 10, client.x + 20, client.x + 40}) {
        move_pointer_to(screen_of(x, client.y - 20));
        ASSERT_TRUE(wait_frames(1));
    }
    ASSERT_TRUE(pump_until(
        [this] {
            const auto clicks = probe_clicks();
            return !clicks.empty() && clicks.back().kind == mouse::drag_outside;
        },
        std::chrono::seconds(3)))
        << "the drag outside reached the pressed widget " << testing::PrintToString(probe_->events);
    EXPECT_TRUE(canvas_->HasCapture()) << "dragging out keeps the capture";
    xdo("mouseup 1");
    EXPECT_TRUE(pump_until([this] { return !canvas_->HasCapture(); }, std::chrono::seconds(3)));
}

TEST_F(RealInput, WheelStepsOfOneFrameAddUpForImGuiAndTheSettingReversesThem) {
    move_pointer_to(over_probe_widget());
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as turned");
        program_.composition.config().set_bool("/windows/misc/", "reverse_mousewheel", reversed);
        // Lets the program draw with the new setting before any step is sent. The frames are
        // cleared afterwards so that only this round's wheel values are collected.
        ASSERT_TRUE(wait_frames(2));
        probe_->frames.clear();
        // The three steps wait in the X connection and are handled together
        // before the next frame.
        xdo("click --repeat 3 --delay 1 4");
        ASSERT_TRUE(pump_until(
            [this] {
                return std::any_of(probe_->frames.begin(), probe_->frames.end(),
                                   [](const imgui_frame& f) { return f.wheel != 0.0f; });
            },
            std::chrono::seconds(3)));
        // A step that slipped into a later frame adds a second non-zero value here.
        ASSERT_TRUE(wait_frames(2));
        std::vector<float> wheels;
        for (const imgui_frame& f : probe_->frames) {
            if (f.wheel != 0.0f) wheels.push_back(f.wheel);
        }
        // Exactly one frame must carry the whole sum. Steps split over two frames would give a
        // list such as {2, 1} and fail, although their total is also 3.
        EXPECT_EQ(wheels, std::vector<float>{reversed ? -3.0f : 3.0f});
    }
}

TEST_F(RealInput, ThreeWheelStepsApartSettleOnceASecondAfterTheLast) {
    move_pointer_to(over_probe_widget());
    ASSERT_TRUE(wait_frames(2));
    for (int step = 0; step < 3; ++step) {
        if (step > 0) pump_until([] { return false; }, milliseconds(200));
        xdo("click 5");
        // Each step must have arrived before the next pause starts: step 0 needs one recorded
        // time, step 1 two. This keeps the steps apart even when the program handles them late.
        ASSERT_TRUE(pump_until([&] { return wheel_.wheel_at.size() > static_cast<std::size_t>(step); },
                               std::chrono::seconds(2)));
    }
    const clock_type::time_point last = wheel_.wheel_at.back();
    // Two pauses of 200 ms make 400 ms, less a tolerance of 20 ms. It shows that the steps really
    // came apart and were not handled as one burst.
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(last - wheel_.wheel_at.front()).count(), 380);
    ASSERT_TRUE(pump_until([this] { return !probe_->settled_at.empty(); }, std::chrono::seconds(4)));
    const auto after = std::chrono::duration_cast<milliseconds>(probe_->settled_at.front() - last).count();
    // The second has to count from the last step. Counted from the first, about 400 ms earlier,
    // the event would come some 600 ms after the last step and fail here.
    EXPECT_GE(after, 990) << "settled too early (tolerance 10 ms)";
    EXPECT_LE(after, 1500) << "settled too late (tolerance 500 ms)";
    // Leaves time for a second settled event, which the count below would then show.
    pump_until([] { return false; }, milliseconds(300));
    EXPECT_EQ(probe_->settled_at.size(), 1u) << "one settled event for the whole gesture";
}

TEST_F(RealInput, ControlShiftGathersTheConsoleAndTheLogWindowOrTheModalDialog) {
    std::vector<wxPoint> console_at;
    // Records the points handed to the console's placement, so the test can check them without a
    // console window.
    set_js_console_placement([&](const wxPoint& point) { console_at.push_back(point); });
    app_->show_log_window();
    const wxPoint pointer(700, 500);
    move_pointer_to(pointer);
    xdo("keydown ctrl shift");
    ASSERT_TRUE(pump_until([&] { return !console_at.empty(); }, std::chrono::seconds(3)));
    xdo("keyup ctrl shift");
    pump_until([] { return false; }, milliseconds(50));
    // Pressing the two keys may place the console more than once, so the latest point is the one
    // compared.
    EXPECT_EQ(console_at.back(), pointer);
    wxWindow* log_frame = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->GetTitle().Contains("Log Window")) log_frame = top;
    }
    ASSERT_NE(log_frame, nullptr);
    // The log window is put 10 pixels right of and below the pointer: at (710, 510) for a pointer
    // at (700, 500).
    EXPECT_EQ(log_frame->GetPosition(), pointer + wxPoint(10, 10));

    // With a modal dialog shown, the dialog alone follows the pointer.
    console_at.clear();
    const wxPoint log_position = log_frame->GetPosition();
    const wxPoint second(400, 300);
    move_pointer_to(second);
    wxDialog dialog(frame_, wxID_ANY, "gather me", wxPoint(50, 50), wxSize(240, 160));
    wxPoint dialog_at;
    // ShowModal blocks in its own event loop until EndModal, so the steps are queued beforehand
    // and run inside that loop. They use no ASSERT, because its early return would skip EndModal
    // and leave ShowModal waiting.
    dialog.CallAfter([&] {
        // The modal dialog takes the keyboard, as a window manager would give
        // it.
        xdo("search --sync --limit 1 --name '^gather me$' windowfocus --sync");
        dialog.SetFocus();
        // The modifiers are pressed only once the program reports this dialog as the active modal
        // one, since that decides what gets gathered.
        pump_until([&] { return find_active_modal_dialog() == &dialog; }, std::chrono::seconds(3));
        xdo("keydown ctrl shift");
        pump_until([&] { return dialog.GetPosition() == second; }, std::chrono::seconds(3));
        // Taken while the dialog is still shown and compared after ShowModal has returned.
        dialog_at = dialog.GetPosition();
        xdo("keyup ctrl shift");
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_EQ(dialog_at, second) << dialog_at.x << "," << dialog_at.y << " console moved " << console_at.size();
    EXPECT_EQ(dialog.GetSize(), wxSize(240, 160));
    // The list was emptied before the dialog opened, so an entry here would mean that the console
    // followed the pointer as well.
    EXPECT_TRUE(console_at.empty());
    EXPECT_EQ(log_frame->GetPosition(), log_position);
}

}  // namespace
