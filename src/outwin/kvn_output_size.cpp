/*
 * Works out output and render sizes from two plain snapshots, one of the stored settings and one
 * of the window's state. The size functions touch neither the configuration nor the window, only
 * the values passed in.
 */
#include "outwin/kvn_output_size.h"

#include <wx/toplevel.h>

#include "foundation/config/kvn_config.h"

kvn_output_size_settings kvn_read_output_size_settings(kvn_config& config) {
    kvn_output_size_settings settings;
    settings.size_x = config.get(kvn_settings::windows_out_sizex);
    settings.size_y = config.get(kvn_settings::windows_out_sizey);
    settings.use_different_rendersize = config.get(kvn_settings::windows_out_use_different_rendersize);
    settings.rendersize_x = config.get(kvn_settings::windows_out_rendersizex);
    settings.rendersize_y = config.get(kvn_settings::windows_out_rendersizey);
    return settings;
}

kvn_output_window_state kvn_output_window_state_of(const wxTopLevelWindow* window) {
    kvn_output_window_state state;
    // A null window leaves exists false, which makes the size functions use the stored size.
    if (!window) return state;
    state.exists = true;
    state.shown = window->IsShown();
    state.minimised = window->IsIconized();
    state.client_size = window->GetClientSize();
    return state;
}

wxSize kvn_get_output_window_size(const kvn_output_size_settings& settings, const kvn_output_window_state& window) {
    // A hidden or minimised window's client size is not used; the stored size stands in for it.
    if (window.exists && window.shown && !window.minimised) return window.client_size;
    return {settings.size_x, settings.size_y};
}

wxSize kvn_get_render_size(const kvn_output_size_settings& settings, const kvn_output_window_state& window) {
    wxSize size = settings.use_different_rendersize ? wxSize(settings.rendersize_x, settings.rendersize_y)
                                                    : kvn_get_output_window_size(settings, window);
    // Applies to both sources of the size: 0 x 270 becomes 1 x 270, and negative values also end
    // at 1.
    if (size.x < 2) size.x = 1;
    if (size.y < 2) size.y = 1;
    return size;
}
