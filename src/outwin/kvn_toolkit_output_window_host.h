// The program's output window host: real output windows (kvn_outputwindow)
// in the list of output windows (kvn_get_output_windows).
//
// GUI thread only.
#pragma once
#include <vector>

#include "outwin/kvn_output_window_host.h"

class kvn_outputwindow;

class kvn_toolkit_output_window_host : public kvn_output_window_host {
public:
    std::size_t window_count() const override;
    std::vector<kvn_output_window_geometry> windows() const override;
    void create_window(int x, int y, int width, int height, const wxString& title) override;
    void set_windows_aside() override;
    void destroy_windows_set_aside() override;
    void make_main_canvas_current() override;
    wxSize render_size() const override;

private:
    std::vector<kvn_outputwindow*> aside_;
};

// Start-up: installs the program's window set-up services and the shell's
// hook that creates the output windows of the stored set-up.
void kvn_install_window_setup();
