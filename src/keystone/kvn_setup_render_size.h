// The render size of the output as the window set-up last gave it: the
// "rendersize_x" and "rendersize_y" of the set-up applied last, or the
// client size of its output window when the set-up held further windows.
// 0 x 0 until a set-up has been applied. The window set-up writes it; the
// keystone editor's output-window proxies read it.
//
// GUI thread only.
#pragma once

struct kvn_render_size_value {
    double width = 0.0;
    double height = 0.0;
};

kvn_render_size_value kvn_setup_render_size();
void kvn_set_setup_render_size(double width, double height);
