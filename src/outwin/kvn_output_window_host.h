// The output windows as the window set-up drives them: the list of output
// windows, creating one more, setting the whole list aside and destroying
// what was set aside, and the main canvas that becomes current again
// afterwards. The program's host is kvn_output_windows; tests
// hand a recording fake, so that set-ups are checked without windows.
//
// Callers: the window set-up (kvn_window_setup.h), GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "keystone/outputs/kvn_setup_render_size.h"

// One output window as the set-up stores it.
struct kvn_output_window_geometry {
    wxPoint position;    // the frame's desktop position
    wxSize client_size;  // in pixels
    std::array<float, 4> section{0.0f, 0.0f, 1.0f, 1.0f};
};

class kvn_output_window_host {
public:
    virtual ~kvn_output_window_host() = default;

    // The number of windows in the list of output windows.
    virtual std::size_t window_count() const = 0;
    // Every window of the list, in list order.
    virtual std::vector<kvn_output_window_geometry> windows() const = 0;
    // Creates an output window with its frame at (x, y), the client size
    // width x height, the whole mapped output as its section and no extra
    // style; appends it to the list and gives it the title.
    virtual void create_window(int x, int y, int width, int height, const wxString& title) = 0;
    // Moves every window out of the list, which is empty afterwards.
    virtual void set_windows_aside() = 0;
    // Destroys the windows set aside (the toolkit's delayed destruction).
    virtual void destroy_windows_set_aside() = 0;
    // Makes the main canvas current with the shared GL context.
    virtual void make_main_canvas_current() = 0;
    // The program's render size (kvnApp::get_render_size).
    virtual wxSize render_size() const = 0;
    // Brings the keystone editor's output proxies in line with the
    // monitors and the list of output windows.
    virtual void rebuild_output_proxies() = 0;
    // Gives the keystone editor's output proxies the render size of the
    // set-up being applied.
    virtual void set_setup_render_size(const kvn_render_size_value& size) = 0;
};
