// A main frame with the main canvas, shown on the display, and the pieces
// the input tests watch: key and mouse receivers that record what reaches
// them and a widget that records its mouse events and clipboard hooks.
// Events are made up and handed to the canvas's event table; the pointer
// position the canvas reads is set per frame (point_at). The widget
// registry exists for the length of one test; ImGui's context is the one
// the canvas made.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/evtloop.h>

#include "app/kvnFrame.h"
#include "app/kvnGLCanvas.h"
#include "app/kvn_shared_gl_context.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "startup/kvn_startup_flag.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

// Runs the toolkit's event loop until done() or the limit. The display's
// own events (pointer, keys) need an active loop: one is made when none
// runs (the test rig runs none; a modal dialog runs its own).
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    std::unique_ptr<wxGUIEventLoop> own_loop;
    std::optional<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
        own_loop = std::make_unique<wxGUIEventLoop>();
        activator.emplace(own_loop.get());
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The next pointer query reads the display's pointer again: the frame
// counter starts over in the next test, the remembered frame would not.
inline void forget_pointer() { gl_shadow().mouse_frame = 0; }

struct key_record {
    int kind;
    long code;
    wxChar character;
    bool operator==(const key_record&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const key_record& r) {
    return out << "{kind " << r.kind << ", code " << r.code << ", char " << static_cast<long>(r.character) << "}";
}

class recording_key_receiver : public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override {
        got.push_back({event.key_kind, static_cast<long>(event.GetKeyCode()), event.GetUnicodeKey()});
        return t_eventreceiver_event_result::event_not_consumed;
    }
    std::vector<key_record> got;
};

class recording_mouse_receiver : public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override {
        got.push_back(event.GetEventType());
        return t_eventreceiver_event_result::event_not_consumed;
    }
    std::vector<wxEventType> got;
};

// One mouse event as a widget got it.
struct widget_event {
    int kind;
    int button;
    bool operator==(const widget_event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const widget_event& e) {
    return out << "(" << e.button << ", " << e.kind << ")";
}

// A panel that records its mouse events, its clipboard hooks and when it
// got the wheel's settled event.
class recording_widget : public kvn_widget {
public:
    int get_type_id() const override { return kvn_widget_kind::panel; }
    void handle_mouseevent(const t_widget_mouse_event& event) override {
        if (event.kind == kvn_mouse_kind::other_pressed) return;
        events.push_back({event.kind, event.button});
        if (event.kind == kvn_mouse_kind::command) settled_at.push_back(std::chrono::steady_clock::now());
        kvn_widget::handle_mouseevent(event);
    }
    bool copy() override {
        hooks.push_back("copy");
        return true;
    }
    bool cut() override {
        hooks.push_back("cut");
        return true;
    }
    bool paste() override {
        hooks.push_back("paste");
        return kvn_widget::paste();
    }

    std::vector<widget_event> events;
    std::vector<std::string> hooks;
    std::vector<std::chrono::steady_clock::time_point> settled_at;
};

class canvas_input_test : public ::testing::Test {
protected:
    static constexpr int canvas_w = 400;
    static constexpr int canvas_h = 300;

    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        was_starting_up_ = is_starting_up();
        end_startup();
        kvn_shell::set_shutting_down(false);
        registry = std::make_unique<kvn_widgetregistry>();
        // Away from the middle of the screen, where the pointer starts.
        frame = new kvnFrame(*config, kvn_app_context::current().modal_dialogs(), nullptr, "input test",
                             wxPoint(1400, 40), wxSize(canvas_w, canvas_h));
        kvn_shell::set_main_windows(frame, nullptr);
        canvas = new kvnGLCanvas(*config, history, frame, kvnGLCanvas::pixel_format());
        frame->set_canvas(canvas);
        kvn_shell::set_main_windows(frame, canvas);
        frame->Show();
        ASSERT_TRUE(pump_until([this] { return canvas->IsShownOnScreen(); }, std::chrono::seconds(5)));
        kvn_shell::set_canvas_size(canvas_w, canvas_h);
        reset_screen_rects();
        track_hovered_widget({});
        widget = std::make_unique<recording_widget>();
        // The widget covers the canvas's left half.
        add_screen_rect(t_screen_rect_entry{kvn_rect(0, 0, canvas_w / 2, canvas_h), 0.5, widget->get_id()});
        keys.add_background_receiver();
        mice.add_background_receiver();
        point_at(50, 50);
    }

    void TearDown() override {
        destroy_canvas();
        track_hovered_widget({});
        reset_screen_rects();
        widget.reset();
        registry.reset();
        kvn_shell::set_canvas_size(0, 0);
        forget_pointer();
        kvn_shell::set_shutting_down(false);
        kvn_app_context::current().transform_linking().set_linking(1);
        if (was_starting_up_) restart_startup();
    }

    void destroy_canvas() {
        if (!frame) return;
        if (canvas->HasCapture()) canvas->ReleaseMouse();
        imgui_shutdown();
        // Its resizes made the shared context current on it.
        release_current_gl_context();
        frame->set_canvas(nullptr);
        kvn_shell::set_main_windows(nullptr, nullptr);
        delete canvas;
        frame->Destroy();
        canvas = nullptr;
        frame = nullptr;
        pump_until([] { return false; }, std::chrono::milliseconds(20));
    }

    // The pointer at (x, y) canvas pixels, y down from the top, for every
    // query of this frame.
    static void point_at(int x, int y) {
        kvn_gl_shadow& shadow = gl_shadow();
        shadow.mouse_x = x;
        shadow.mouse_y = y;
        shadow.mouse_frame = kvn_shell::frame_counter();
    }

    // True when the canvas handled the event and did not pass it on.
    bool send(wxEvent& event) {
        event.SetEventObject(canvas);
        return canvas->GetEventHandler()->ProcessEvent(event);
    }

    bool key(wxEventType type, int code, bool ctrl = false, wxChar character = WXK_NONE) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = character;
        event.SetControlDown(ctrl);
        return send(event);
    }

    // A mouse event of the type; held: the buttons held with it (for a
    // press, its own button is held as well).
    bool mouse(wxEventType type, bool left_held = false, bool right_held = false, int wheel = 0) {
        wxMouseEvent event(type);
        event.SetLeftDown(left_held || type == wxEVT_LEFT_DOWN);
        event.SetRightDown(right_held || type == wxEVT_RIGHT_DOWN);
        event.m_wheelRotation = wheel;
        event.m_wheelDelta = 120;
        return send(event);
    }

    temp_home home_;
    scratch_config config;
    kvn_undo_history history;
    scoped_cwd program_folder_{KVN_TEST_PROGRAM_FOLDER};
    std::unique_ptr<kvn_widgetregistry> registry;
    kvnFrame* frame = nullptr;
    kvnGLCanvas* canvas = nullptr;
    std::unique_ptr<recording_widget> widget;
    recording_key_receiver keys;
    recording_mouse_receiver mice;
    bool was_starting_up_ = false;
};

}  // namespace kvn_test
