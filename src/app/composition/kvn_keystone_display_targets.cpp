/*
 * Turns the keystone editor's requests about displays into calls on the output windows, the
 * monitors and the main frame. Windows are addressed by their index in the output window list,
 * which is looked up afresh at each call, so no window pointer is kept between calls. Monitor
 * changes go to free functions, and the set-up commands go to the output windows' set-up object.
 */
#include "app/composition/kvn_keystone_display_targets.h"

#include <wx/frame.h>

#include "app/composition/kvn_monitor_test_window.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "foundation/system/kvn_shell_state.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_outputwindow.h"

namespace {

// Valid indexes run from 0 to size - 1: with two windows, index 2 gives null. Callers test the
// result, so a request for a window that has gone is dropped.
kvn_outputwindow* display_targets_window(const kvn_output_windows& windows, std::size_t index) {
    return index < windows.list().size() ? windows.list()[index] : nullptr;
}

}  // namespace

kvn_keystone_display_targets::kvn_keystone_display_targets(kvnApp& app, kvn_output_windows& windows)
    : app_(app), windows_(windows) {}

std::size_t kvn_keystone_display_targets::count() const { return windows_.count(); }

// The index is passed on as it is, without the lookup the other window methods use.
void kvn_keystone_display_targets::set_display_mode(std::size_t index, const kvn_output_display_mode& mode) {
    windows_.set_display_mode(index, mode);
}

kvn_output_window_view kvn_keystone_display_targets::window(std::size_t index) const {
    kvn_output_window_view view;
    const kvn_outputwindow* window = display_targets_window(windows_, index);
    if (!window) return view;
    view.exists = true;
    const wxPoint position = window->GetPosition();
    const wxSize client = window->GetClientSize();
    // The position is that of the whole window, but the size is that of its client area: a window
    // at 100, 50 with a 1280 x 720 picture gives {100, 50, 1280, 720}, whatever its borders add.
    view.rect = {position.x, position.y, client.x, client.y};
    view.title = window->GetTitle();
    view.section = window->tex_section;
    view.frames = window->display_mode_frames;
    return view;
}

void kvn_keystone_display_targets::show_window(std::size_t index, bool shown) {
    if (kvn_outputwindow* window = display_targets_window(windows_, index)) window->Show(shown);
}

void kvn_keystone_display_targets::set_title_bar(std::size_t index, bool shown, int width, int height) {
    kvn_outputwindow* window = display_targets_window(windows_, index);
    if (!window) return;
    // GTK keeps a window without the resize border at its size: the
    // borderless style asks for that border too (it shows nothing).
    window->SetWindowStyle(shown ? wxDEFAULT_FRAME_STYLE : wxBORDER_NONE | wxRESIZE_BORDER);
    // Set after the style, because adding or removing the title bar changes how much of the window
    // is client area. The picture area thus ends at width x height in both styles.
    window->SetClientSize(width, height);
}

// The size here is the outer one, borders included, unlike the client size that window() reports.
// With wxSIZE_AUTO, a width or height of -1 asks wx for a default size.
void kvn_keystone_display_targets::move_window(std::size_t index, const wxRect& rect) {
    if (kvn_outputwindow* window = display_targets_window(windows_, index))
        window->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
}

void kvn_keystone_display_targets::delete_window(std::size_t index) {
    // wx puts off deleting a top-level window until pending events are handled, so the object may
    // outlive this call for a while.
    if (kvn_outputwindow* window = display_targets_window(windows_, index)) window->Destroy();
}

std::vector<kvn_monitor_info> kvn_keystone_display_targets::monitors() { return enumerate_monitors(); }

// The caller owns the test window, which refers to the output windows and so must not outlive
// them.
std::unique_ptr<kvn_display_test_window> kvn_keystone_display_targets::make_test_window() {
    return std::make_unique<kvn_monitor_test_window>(windows_);
}

wxRect kvn_keystone_display_targets::main_frame_rect() {
    const kvnFrame* frame = app_.main_frame();
    // An empty rectangle stands for no frame; during shut-down the frame is not touched even if it
    // still exists.
    if (!frame || kvn_shell::is_shutting_down()) return {0, 0, 0, 0};
    return frame->get_window_rect();
}

bool kvn_keystone_display_targets::change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode) {
    // The leading :: picks the free function. Without it the name would find this method, which
    // would call itself without end.
    return ::change_display_mode(monitor, mode);
}

bool kvn_keystone_display_targets::change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width,
                                                           int height) {
    return ::change_display_settings(monitor, x, y, width, height);
}

void kvn_keystone_display_targets::create_output_window() { windows_.setup().single_output_window_geometry(); }

void kvn_keystone_display_targets::store_window_setup(bool include_monitors) {
    windows_.setup().store_window_setup(include_monitors);
}

void kvn_keystone_display_targets::restore_window_setup() { windows_.setup().restore_window_setup(); }

void kvn_keystone_display_targets::load_window_setup_file() { windows_.setup().load_window_setup_file(); }

void kvn_keystone_display_targets::save_window_setup_file(bool include_monitors) {
    windows_.setup().save_window_setup_file(include_monitors);
}
