// kvn_output_windows: the output windows of the program and what the shell
// does with them. It keeps the list of output windows in order of creation
// (element 0 is the first), makes them (from the stored window set-up at
// start-up, or one at a time for the window set-up), and runs the frame
// loop's and main frame's calls over them: render every window (after
// flushing the main canvas's context, whose master output they sample),
// then swap every window (so all present the same frame together), apply
// the vsync setting, give the first window the focus (kiosk mode) and
// destroy every window (the main frame's close).
//
// It is the window set-up's output window host; the keystone editor's
// display targets reach its windows through it. The composition makes it with the program's services,
// desktop, display library access and the keystone editor's output
// proxies, which outlive it; its windows ask it to rebuild the proxies.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <vector>

#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/outputs/kvn_output_proxies.h"
#include "outwin/kvn_output_size.h"
#include "outwin/kvn_output_window_host.h"
#include "outwin/kvn_window_setup.h"

class kvn_adl_access;
class kvn_outputwindow;
class kvn_output_window_services;
class kvn_window_setup_desktop;

class kvn_output_windows : public kvn_output_window_host {
public:
    kvn_output_windows(kvn_output_window_services& services, kvn_window_setup_desktop& desktop, kvn_adl_access& adl,
                       kvn_output_proxies& proxies);
    // Windows still there no longer tell this list of their end, and go.
    ~kvn_output_windows() override;
    kvn_output_windows(const kvn_output_windows&) = delete;
    kvn_output_windows& operator=(const kvn_output_windows&) = delete;

    kvn_output_window_services& services() const { return services_; }
    kvn_window_setup& setup() { return setup_; }

    // The windows in order of creation.
    const std::vector<kvn_outputwindow*>& list() const { return windows_; }
    // Appends a window its creator made with this list as owner.
    void add(kvn_outputwindow* window);
    // Takes a window out of the list (its destructor calls this).
    void remove(kvn_outputwindow* window);

    // Start-up: the windows of the stored set-up (kvn_window_setup).
    void create();
    void render();
    void swap();
    void apply_vsync();
    void focus_first();
    void destroy();

    // The state of the first window (no window: none).
    kvn_output_window_state first_window_state() const;

    // kvn_output_window_host
    std::size_t window_count() const override;
    std::vector<kvn_output_window_geometry> windows() const override;
    void create_window(int x, int y, int width, int height, const wxString& title) override;
    void set_windows_aside() override;
    void destroy_windows_set_aside() override;
    void make_main_canvas_current() override;
    wxSize render_size() const override;
    void rebuild_output_proxies() override;
    void set_setup_render_size(const kvn_render_size_value& size) override;

    // The number of windows; the display mode of window index (the keystone
    // editor's output proxies; ignored past the end).
    std::size_t count() const;
    void set_display_mode(std::size_t index, const kvn_output_display_mode& mode);

private:
    kvn_output_window_services& services_;
    kvn_output_proxies& proxies_;
    std::vector<kvn_outputwindow*> windows_;
    std::vector<kvn_outputwindow*> aside_;
    kvn_window_setup setup_;
};
