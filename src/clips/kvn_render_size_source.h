// kvn_render_size_source: the output render size in pixels that layers,
// tracks, the master output and the effect renderer draw at. The
// composition implements it with the application's render size.
//
// GUI thread only.
#pragma once
#include <utility>

class kvn_render_size_source {
public:
    virtual ~kvn_render_size_source() = default;

    // The render size in pixels (width, height); 0 x 0 while the program
    // has none.
    virtual std::pair<int, int> render_size() = 0;
};
