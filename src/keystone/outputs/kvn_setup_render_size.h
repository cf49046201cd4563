// The render size of the output as the window set-up last gave it: the
// "rendersize_x" and "rendersize_y" of the set-up applied last, or the
// client size of its output window when the set-up held further windows.
// 0 x 0 until a set-up has been applied. The window set-up gives it to the
// keystone editor (kvn_output_proxies::set_setup_render_size), whose
// output-window proxies read it.
#pragma once

struct kvn_render_size_value {
    double width = 0.0;
    double height = 0.0;
};
