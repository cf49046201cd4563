// What the keystone editor's output proxy elements ask of the program's
// displays: the output windows (how many, their geometry, title, section and
// display mode; show, title bar, move, delete), the system's monitors with
// their modes and a test window on one of them, the main frame's rectangle,
// changes of a monitor's mode and position, and the window set-up commands
// of the "Monitors and Output" section.
//
// A display mode is for how many rendered frames an output window shows a
// solid colour with a name instead of content, that colour, and that name.
//
// The application's keystone wiring implements it over the output windows
// and the desktop; tests hand in a fake. GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/vidmode.h>

#include "foundation/desktop/kvn_monitor_info.h"

class kvn_display_test_window;

struct kvn_output_display_mode {
    int frames = 0;                                      // rendered frames left in display mode; 0: content
    std::array<float, 4> color{0.6f, 0.0f, 0.0f, 1.0f};  // RGBA
    wxString name;
};

// One output window as the proxies see it.
struct kvn_output_window_view {
    bool exists = false;
    wxRect rect{0, 0, 0, 0};  // position and client size, desktop pixels
    wxString title;
    std::array<float, 4> section{0.0f, 0.0f, 1.0f, 1.0f};  // shown part of the mapped output: left, top, right, bottom
    int frames = 0;                                        // display-mode frames left
};

class kvn_output_display_targets {
public:
    virtual ~kvn_output_display_targets() = default;
    // The number of output windows, in list order.
    virtual std::size_t count() const = 0;
    // Sets the display mode of output window index (ignored past the end).
    virtual void set_display_mode(std::size_t index, const kvn_output_display_mode& mode) = 0;

    // ---- output proxies: the output windows ----------------------------------------
    // Output window index (exists false past the end).
    virtual kvn_output_window_view window(std::size_t index) const = 0;
    virtual void show_window(std::size_t index, bool shown) = 0;
    // Frame style with a title bar, or no border; then the client size.
    virtual void set_title_bar(std::size_t index, bool shown, int width, int height) = 0;
    // Moves and sizes the window (position and client size).
    virtual void move_window(std::size_t index, const wxRect& rect) = 0;
    // Destroys the window; its end makes the editor rebuild its proxies.
    virtual void delete_window(std::size_t index) = 0;

    // ---- output proxies: the monitors and the desktop --------------------------------
    // The system's monitors, ordered by their left edge.
    virtual std::vector<kvn_monitor_info> monitors() = 0;
    // A full-screen test window for a monitor proxy (hidden until shown);
    // null when none can be made.
    virtual std::unique_ptr<kvn_display_test_window> make_test_window() = 0;
    // The main frame's rectangle; (0, 0, 0, 0) without a main frame or
    // while the program shuts down.
    virtual wxRect main_frame_rect() = 0;
    // The system's display configuration; failures are reported (S028).
    virtual bool change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode) = 0;
    virtual bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) = 0;

    // ---- the window set-up commands of the "Monitors and Output" section ---------------
    virtual void create_output_window() = 0;
    virtual void store_window_setup(bool include_monitors) = 0;
    virtual void restore_window_setup() = 0;
    virtual void load_window_setup_file() = 0;
    virtual void save_window_setup_file(bool include_monitors) = 0;
};
