// Makes the main canvas current again when it ends, also when an
// exception passes: whoever makes an output window's canvas current hands
// the context back to the main canvas before returning.
//
// GUI thread only.
#pragma once

class kvn_output_window_services;

class kvn_main_canvas_scope {
public:
    explicit kvn_main_canvas_scope(kvn_output_window_services& services) : services_(services) {}
    ~kvn_main_canvas_scope();
    kvn_main_canvas_scope(const kvn_main_canvas_scope&) = delete;
    kvn_main_canvas_scope& operator=(const kvn_main_canvas_scope&) = delete;

private:
    kvn_output_window_services& services_;
};
