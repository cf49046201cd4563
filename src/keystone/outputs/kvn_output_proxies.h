// kvn_output_proxies: the keystone editor's output proxy elements (one
// monitor proxy per monitor, one output-window proxy per output window) as
// the output windows and the window set-up keep them in line. The keystone
// editor (kvn_keystone2) implements it; the composition hands it to the
// output windows, whose windows and window set-up reach it through them.
//
// GUI thread only.
#pragma once
#include "keystone/outputs/kvn_setup_render_size.h"

class kvn_output_proxies {
public:
    virtual ~kvn_output_proxies() = default;

    // Brings the output proxy elements in line with the system's monitors
    // and the list of output windows.
    virtual void rebuild_output_proxies() = 0;
    // The render size the window set-up applied last.
    virtual void set_setup_render_size(const kvn_render_size_value& size) = 0;
};
