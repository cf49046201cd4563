// The size of the output picture and of the engine's render buffers.
//
// The output window size is the client size of the first output window
// when there is one and it is shown and not minimised; otherwise the stored
// size (/windows/out/ sizeX, sizeY). The render size is the stored render
// size (rendersizeX, rendersizeY) when use_different_rendersize is set,
// else the output window size; a width or height below 2 is raised to 1, so
// no buffer is ever sized 0. Any thread (the window state is read on the GUI
// thread).
#pragma once
#include <wx/gdicmn.h>

class kvn_config;
class wxTopLevelWindow;

struct kvn_output_size_settings {
    int size_x = 480;
    int size_y = 270;
    bool use_different_rendersize = false;
    int rendersize_x = 480;
    int rendersize_y = 270;
};

struct kvn_output_window_state {
    bool exists = false;
    bool shown = false;
    bool minimised = false;
    wxSize client_size;
};

// The five settings as the configuration store holds them.
kvn_output_size_settings kvn_read_output_size_settings(kvn_config& config);

// The state of a window (null: no output window). GUI thread.
kvn_output_window_state kvn_output_window_state_of(const wxTopLevelWindow* window);

wxSize kvn_get_output_window_size(const kvn_output_size_settings& settings, const kvn_output_window_state& window);
wxSize kvn_get_render_size(const kvn_output_size_settings& settings, const kvn_output_window_state& window);
