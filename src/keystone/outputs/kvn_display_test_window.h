// kvn_display_test_window: a monitor proxy's own borderless window on its
// monitor. It is not one of the output windows: the frame loop never
// renders it, so it keeps the colour it presented last until it is hidden.
// While its display-mode counter is above 0 it shows the mode colour and
// name.
//
// GUI thread only.
#pragma once
#include "keystone/outputs/kvn_output_display_modes.h"

class kvn_display_test_window {
public:
    virtual ~kvn_display_test_window() = default;

    virtual int frames() const = 0;
    virtual void set_frames(int frames) = 0;
    // Colour and name of the display mode (frames untouched).
    virtual void set_look(const kvn_output_display_mode& mode) = 0;
    // Position and client size; force: the toolkit's sizing event even when
    // nothing changes.
    virtual void place(const wxRect& rect, bool force) = 0;
    virtual void show(bool shown) = 0;
    // Renders once (one display-mode frame) and swaps at once; the main
    // canvas is current again afterwards.
    virtual void present() = 0;
};
