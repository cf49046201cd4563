// Keyboard and mouse input of the main canvas, the end of a wheel gesture,
// the loss of the mouse capture and the idle handler.
#include <chrono>

#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvnGLCanvas.h"
#include "app/kvn_frame_clock.h"
#include "app/kvn_input_allowed.h"
#include "editor/kvn_floating_windows.h"
#include "editor/kvn_imgui_mouse_owner.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_key_to_lower.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_sleep.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "startup/kvn_end_of_wheel_scroll.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

namespace {

constexpr std::int64_t queue_flood_idle_sleep_us = 500;
// How long Ctrl+Shift must be held with no other key before a closed log
// window opens: a shortcut's letter follows well within it.
constexpr std::chrono::milliseconds ctrl_shift_alone_hold{300};

// Linked sliders move together unless Control is held.
void canvas_linking_from_key(const wxKeyEvent& event) {
    kvn_app_context::current().transform_linking().set_linking(event.ControlDown() ? 0 : 1);
}

bool any_button_down(const wxMouseEvent& event) { return event.ButtonIsDown(wxMOUSE_BTN_ANY); }

// (/performance/, prevent_queue_flood).
bool canvas_prevent_queue_flood(kvn_config& config) {
    return config.get(kvn_settings::performance_prevent_queue_flood);
}

// ImGui's index of the toolkit's button (left, middle, right); -1 for the
// others.
int imgui_button_of(const wxMouseEvent& event) {
    switch (event.GetButton()) {
        case wxMOUSE_BTN_LEFT: return 0;
        case wxMOUSE_BTN_RIGHT: return 1;
        case wxMOUSE_BTN_MIDDLE: return 2;
        default: return -1;
    }
}

// Every press (a double click presses again) and release reaches ImGui in
// its own frame, however short the click, with the pointer and modifiers it
// came with; a double click stays one for ImGui however slow its frames.
void record_imgui_button(const wxWindow& canvas, const wxMouseEvent& event) {
    t_imgui_toolkit_input at;
    const wxPoint pointer = canvas.ClientToScreen(event.GetPosition());
    at.pointer_x = pointer.x;
    at.pointer_y = pointer.y;
    at.shift_down = event.ShiftDown();
    at.alt_down = event.AltDown();
    at.control_down = event.ControlDown();
    if (event.ButtonDown()) imgui_record_mouse_button(imgui_button_of(event), true, at);
    if (event.ButtonDClick()) imgui_record_mouse_double_click(imgui_button_of(event), at);
    if (event.ButtonUp()) imgui_record_mouse_button(imgui_button_of(event), false, at);
}

void run_clipboard_command(wxWindow* parent, void (kvnFrame::*command)(wxCommandEvent&)) {
    auto* frame = dynamic_cast<kvnFrame*>(parent);
    if (!frame) return;
    wxCommandEvent empty;
    (frame->*command)(empty);
}

}  // namespace

void kvnGLCanvas::OnKeyDown(wxKeyEvent& event) {
    imgui_record_key(event.GetKeyCode(), true);
    if (event.GetKeyCode() != WXK_CONTROL && event.GetKeyCode() != WXK_SHIFT) ctrl_shift_chord_ = true;
    kvn_key_to_lower(event);
    // The toolkit still makes the character event.
    event.Skip();
    if (!kvn_is_input_allowed()) return;
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::key_down));
    canvas_linking_from_key(event);
}

void kvnGLCanvas::OnKeyUp(wxKeyEvent& event) {
    imgui_record_key(event.GetKeyCode(), false);
    if (!imgui_io_capture_flag() && event.ControlDown()) {
        switch (event.GetKeyCode()) {
            case 'C': run_clipboard_command(GetParent(), &kvnFrame::copy); return;
            case 'V': run_clipboard_command(GetParent(), &kvnFrame::paste); return;
            case 'X': run_clipboard_command(GetParent(), &kvnFrame::cut); return;
            default: break;
        }
    }
    kvn_key_to_lower(event);
    if (!kvn_is_input_allowed()) return;
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::key_up));
    canvas_linking_from_key(event);
}

void kvnGLCanvas::OnChar(wxKeyEvent& event) {
    // A whole character (wxChar holds any code point here).
    const auto character = static_cast<unsigned int>(event.GetUnicodeKey());
    if (character != WXK_NONE) imgui_feed_char(character);
    if (!kvn_is_input_allowed()) return;
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::character));
    kvn_app_context::current().transform_linking().set_linking(1);
}

void kvnGLCanvas::OnMouse(wxMouseEvent& event) {
    if (kvn_shell::is_shutting_down()) {
        event.Skip();
        return;
    }
    take_focus_on_press(event);
    record_imgui_button(*this, event);
    if (HasCapture() && !keeps_capture(event)) {
        ReleaseMouse();
        event.Skip();
        return;
    }
    if (event.GetWheelRotation() != 0) note_wheel_step(event);
    if (kvn_imgui_owns_mouse(kvn_app_context::current().registry())) {
        // The press may have been the widgets' and taken the mouse: its
        // release gives it back whoever takes the event (while the canvas
        // holds the mouse, the toolkit sends the frame no key hook, and the
        // menus' keys would stay dead).
        if (event.ButtonUp() && HasCapture()) ReleaseMouse();
        track_hovered_widget({});
        // A panel drawn in ImGui takes the wheel through its receiver.
        if (event.GetWheelRotation() != 0) dispatch_mouse_to_exclusive_receivers(event);
        event.Skip();
        return;
    }
    dispatch_mouse_to_receivers(event);
    route_to_widgets(event);
}

// While the canvas holds the mouse, it keeps it for drags and while the
// pointer is over the canvas.
bool kvnGLCanvas::keeps_capture(const wxMouseEvent& event) const {
    if (event.GetEventType() == wxEVT_MOTION && any_button_down(event)) return true;
    const auto [x, y] = get_mouse_position();
    return is_point_on_canvas(wxPoint(x, y));
}

void kvnGLCanvas::take_focus_on_press(const wxMouseEvent& event) {
    if (!(event.ButtonDown() || event.ButtonDClick()) || wxWindow::FindFocus() == this) return;
    if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this)); top && !top->IsActive())
        top->Raise();
    SetFocus();
}

void kvnGLCanvas::note_wheel_step(const wxMouseEvent& event) {
    imgui_add_mouse_wheel(config_, 0.0f, event.GetWheelRotation() > 0 ? 1.0f : -1.0f);
    if (!wheel_end_) wheel_end_ = std::make_unique<kvn_end_of_wheel_scroll>(*this);
    wheel_end_->handle_mousewheel(event);
}

void kvnGLCanvas::route_to_widgets(const wxMouseEvent& event) {
    const int button = event.GetButton() - 1;
    if (event.GetEventType() == wxEVT_MOTION) {
        if (!any_button_down(event)) {
            dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        } else if (!double_click_latch_) {
            dispatch_mouse_event(-1, kvn_mouse_kind::drag);
        }
    } else if (event.ButtonDown()) {
        double_click_latch_ = false;
        if (!HasCapture()) CaptureMouse();
        dispatch_mouse_event(button, event.RightDown() ? kvn_mouse_kind::right_press : kvn_mouse_kind::press);
    } else if (event.ButtonUp()) {
        if (HasCapture()) ReleaseMouse();
        if (double_click_latch_) return;
        dispatch_mouse_event(button, event.RightUp() ? kvn_mouse_kind::right_release : kvn_mouse_kind::release);
    } else if (event.ButtonDClick()) {
        double_click_latch_ = true;
        dispatch_mouse_event(button, kvn_mouse_kind::double_click);
    }
    // Enter, leave, wheel and magnify events reach the receivers only.
}

void kvnGLCanvas::OnDeferredMouse(wxCommandEvent&) {
    if (kvn_shell::is_shutting_down()) return;
    dispatch_mouse_event(0, kvn_mouse_kind::command);
}

void kvnGLCanvas::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    wxLogDebug("OnMouseCaptureLost");
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry) return;
    registry->active_widget = kvn_wptr<kvn_widget>();
    registry->last_pressed_widget = kvn_wptr<kvn_widget>();
    registry->copied_widget = kvn_wptr<kvn_widget>();
    registry->drop_target = kvn_wptr<kvn_widget>();
}

void kvnGLCanvas::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (canvas_prevent_queue_flood(config_)) {
        kvn_sleep_us(queue_flood_idle_sleep_us);
        // The clock waits for this before it posts the next frame.
        clock_.mark_consumed();
        event.RequestMore();
    }
    if (!(wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL))) {
        ctrl_shift_since_.reset();
        ctrl_shift_chord_ = false;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!ctrl_shift_since_) ctrl_shift_since_ = now;
    const bool held_alone = !ctrl_shift_chord_ && now - *ctrl_shift_since_ >= ctrl_shift_alone_hold;
    log_window_mover move_log_window;
    if (app_) move_log_window = [this, held_alone](const wxPoint& point) { app_->move_log_window(point, held_alone); };
    kvn_gather_floating_windows(wxGetMousePosition(), move_log_window);
}
