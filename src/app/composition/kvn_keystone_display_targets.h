// The displays the keystone editor's output proxies stand for, over the
// program's output windows, the desktop's monitors and the main frame:
// window geometry, title, display mode, show, title bar, move and delete;
// the monitor list and a test window on a monitor; the main frame's
// rectangle; mode and position changes of a monitor; and the window set-up
// commands. The output windows' part of the composition owns it and hands
// it to the keystone editor's output link.
//
// GUI thread only.
#pragma once
#include "keystone/outputs/kvn_output_display_modes.h"

class kvnApp;
class kvn_output_windows;

class kvn_keystone_display_targets : public kvn_output_display_targets {
public:
    // Both outlive this object.
    kvn_keystone_display_targets(kvnApp& app, kvn_output_windows& windows);

    std::size_t count() const override;
    void set_display_mode(std::size_t index, const kvn_output_display_mode& mode) override;
    kvn_output_window_view window(std::size_t index) const override;
    void show_window(std::size_t index, bool shown) override;
    void set_title_bar(std::size_t index, bool shown, int width, int height) override;
    void move_window(std::size_t index, const wxRect& rect) override;
    void delete_window(std::size_t index) override;
    std::vector<kvn_monitor_info> monitors() override;
    std::unique_ptr<kvn_display_test_window> make_test_window() override;
    wxRect main_frame_rect() override;
    bool change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode) override;
    bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) override;
    void create_output_window() override;
    void store_window_setup(bool include_monitors) override;
    void restore_window_setup() override;
    void load_window_setup_file() override;
    void save_window_setup_file(bool include_monitors) override;

private:
    kvnApp& app_;
    kvn_output_windows& windows_;
};
