#include "app/composition/kvn_monitor_test_window.h"

#include <wx/dcclient.h>
#include <wx/frame.h>

#include "outwin/kvn_GLCanvas.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_outputwindow.h"

kvn_monitor_test_window::kvn_monitor_test_window(kvn_output_windows& windows)
    : window_(new kvn_outputwindow(windows, wxDefaultCoord, wxDefaultCoord, 640, 480, 0.0f, 0.0f, 1.0f, 1.0f,
                                   wxFRAME_TOOL_WINDOW)) {
    // Not one of the output windows: its moves and its end concern no list.
    window_->forget_owner();
    window_->Hide();
    window_->canvas()->Bind(wxEVT_PAINT, &kvn_monitor_test_window::on_paint, this);
    // The window's making leaves no context current: the main canvas's
    // again, so the frame that made the proxy goes on drawing.
    windows.make_main_canvas_current();
}

kvn_monitor_test_window::~kvn_monitor_test_window() {
    if (!window_) return;
    // The toolkit deletes the window later: no paint may reach this object.
    window_->canvas()->Unbind(wxEVT_PAINT, &kvn_monitor_test_window::on_paint, this);
    window_->Destroy();
}

void kvn_monitor_test_window::on_paint(wxPaintEvent&) {
    if (!window_) return;
    const wxPaintDC validate(window_->canvas());
    if (window_->IsShown()) window_->repaint_display_mode();
}

int kvn_monitor_test_window::frames() const { return window_ ? window_->display_mode_frames : frames_; }

void kvn_monitor_test_window::set_frames(int frames) {
    frames_ = frames;
    if (window_) window_->display_mode_frames = frames;
}

void kvn_monitor_test_window::set_look(const kvn_output_display_mode& mode) {
    if (!window_) return;
    window_->display_mode_color = mode.color;
    window_->display_name = mode.name;
}

void kvn_monitor_test_window::place(const wxRect& rect, bool force) {
    if (window_) window_->SetSize(rect.x, rect.y, rect.width, rect.height, force ? wxSIZE_FORCE_EVENT : wxSIZE_AUTO);
}

void kvn_monitor_test_window::show(bool shown) {
    if (!window_) return;
    // The toolkit's late notice that the window was mapped, arriving after
    // the Hide() that follows its making, leaves it counted as shown: a
    // Show() would then do nothing.
    if (shown && window_->IsShown()) window_->Hide();
    window_->Show(shown);
}

void kvn_monitor_test_window::present() {
    if (!window_) return;
    window_->render_output();
    window_->swap_output();
}
