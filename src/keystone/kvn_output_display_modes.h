// What the keystone editor's output proxy elements set on an output window
// for their display modes (content, solid colour, flash): for how many
// rendered frames the window shows a solid colour with a name instead of
// content, that colour, and that name.
//
// The composition hands the targets (the list of output windows) to the
// keystone editor (kvn_keystone2::attach_display_targets). The keystone
// editor calls on the GUI thread only.
#pragma once
#include <array>
#include <cstddef>

#include <wx/string.h>

struct kvn_output_display_mode {
    int frames = 0;                                      // rendered frames left in display mode; 0: content
    std::array<float, 4> color{0.6f, 0.0f, 0.0f, 1.0f};  // RGBA
    wxString name;
};

class kvn_output_display_targets {
public:
    virtual ~kvn_output_display_targets() = default;
    // The number of output windows, in list order.
    virtual std::size_t count() const = 0;
    // Sets the display mode of output window index (ignored past the end).
    virtual void set_display_mode(std::size_t index, const kvn_output_display_mode& mode) = 0;
};
