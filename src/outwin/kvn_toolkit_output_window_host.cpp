/*
 * Carries out the window set-up's requests on the program-wide list from kvn_get_output_windows;
 * only the windows set aside are held in the host itself. kvn_install_window_setup registers the
 * host, the keystone editor's display targets and the hook that creates the windows at start-up.
 */
#include "outwin/kvn_toolkit_output_window_host.h"

#include "app/kvnApp.h"
#include "app/kvn_main_canvas_current.h"
#include "app/kvn_shell_hooks.h"
#include "keystone/kvn_output_display_modes.h"
#include "outwin/kvn_outputwindow.h"
#include "outwin/kvn_window_setup.h"
#include "outwin/kvn_window_setup_services.h"

namespace {

// The keystone editor's display modes reach the windows of the list.
class output_window_display_targets : public kvn_output_display_targets {
public:
    std::size_t count() const override { return kvn_get_output_windows().size(); }
    void set_display_mode(std::size_t index, const kvn_output_display_mode& mode) override {
        auto& windows = kvn_get_output_windows();
        // The list may have shrunk since the caller asked for count, so the index is checked on
        // each call.
        if (index >= windows.size()) return;
        windows[index]->display_mode_frames = mode.frames;
        windows[index]->display_mode_color = mode.color;
        windows[index]->display_name = mode.name;
    }
};

}  // namespace

std::size_t kvn_toolkit_output_window_host::window_count() const { return kvn_get_output_windows().size(); }

std::vector<kvn_output_window_geometry> kvn_toolkit_output_window_host::windows() const {
    std::vector<kvn_output_window_geometry> result;
    for (const kvn_outputwindow* window : kvn_get_output_windows())
        result.push_back({window->GetPosition(), window->GetClientSize(), window->tex_section});
    return result;
}

void kvn_toolkit_output_window_host::create_window(int x, int y, int width, int height, const wxString& title) {
    auto* window = new kvn_outputwindow(x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    kvn_get_output_windows().push_back(window);
    window->SetTitle(title);
}

void kvn_toolkit_output_window_host::set_windows_aside() {
    auto& windows = kvn_get_output_windows();
    // Appended, so windows from an earlier call that still await destruction are not lost.
    aside_.insert(aside_.end(), windows.begin(), windows.end());
    windows.clear();
}

// Destroy on a frame only queues its deletion, so the pointers stay valid during the loop and are
// dropped before the toolkit deletes the windows.
void kvn_toolkit_output_window_host::destroy_windows_set_aside() {
    for (kvn_outputwindow* window : aside_) window->Destroy();
    aside_.clear();
}

void kvn_toolkit_output_window_host::make_main_canvas_current() { kvn_make_main_canvas_current(); }

wxSize kvn_toolkit_output_window_host::render_size() const {
    const kvnApp* app = kvn_get_app();
    return app ? app->get_render_size() : wxSize(0, 0);
}

// Both objects are static because their addresses stay registered after this function returns. The
// services are read, changed in one entry and written back, which keeps the other entries as they
// were.
void kvn_install_window_setup() {
    static kvn_toolkit_output_window_host host;
    static output_window_display_targets targets;
    kvn_window_setup_services services = window_setup_services();
    services.host = &host;
    set_window_setup_services(services);
    set_output_display_targets(&targets);
    shell_hooks().create_output_windows = kvn_create_output_windows;
}
