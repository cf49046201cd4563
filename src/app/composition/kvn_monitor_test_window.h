// A monitor proxy's test window: a borderless tool window of the output
// window kind that is not in the list of output windows (the frame loop
// never renders it). It is hidden from the start and destroyed with this
// object unless the toolkit destroyed it first. Whenever the display server
// asks for its content (it was mapped or uncovered), it draws its look
// again without spending a frame.
//
// GUI thread only.
#pragma once
#include <wx/event.h>
#include <wx/weakref.h>

#include "keystone/outputs/kvn_display_test_window.h"

class kvn_output_windows;
class kvn_outputwindow;

class kvn_monitor_test_window : public kvn_display_test_window {
public:
    // The windows outlive this object.
    explicit kvn_monitor_test_window(kvn_output_windows& windows);
    ~kvn_monitor_test_window() override;
    kvn_monitor_test_window(const kvn_monitor_test_window&) = delete;
    kvn_monitor_test_window& operator=(const kvn_monitor_test_window&) = delete;

    int frames() const override;
    void set_frames(int frames) override;
    void set_look(const kvn_output_display_mode& mode) override;
    void place(const wxRect& rect, bool force) override;
    void show(bool shown) override;
    void present() override;

private:
    void on_paint(wxPaintEvent& event);

    wxWeakRef<kvn_outputwindow> window_;
    // Kept while the window is gone.
    int frames_ = 0;
};
