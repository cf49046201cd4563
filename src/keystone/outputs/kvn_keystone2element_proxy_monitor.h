// kvn_keystone2element_proxy_monitor: the keystone editor's stand-in for one
// of the system's monitors (by its display number in the monitor list). It
// owns a test window on that monitor, which shows the proxy's solid colour
// or flash; its panel edits the record's position, size and video mode and
// "Change" applies them to the system, after which the proxy shows the
// monitor as the system reports it. Everything below the warnings is
// disabled for the primary monitor; "Change" also while the monitor's
// current mode is none of its listed modes.
//
// GUI thread only.
#pragma once
#include <memory>
#include <vector>

#include "keystone/outputs/kvn_keystone2element_proxy_output_base.h"

class kvn_display_test_window;

class kvn_keystone2element_proxy_monitor : public kvn_keystone2element_proxy_output_base {
public:
    // The display counter a mode sets on the test window.
    static constexpr int solid_frames = 2147483647;
    static constexpr int flash_frames = 20;

    kvn_keystone2element_proxy_monitor(kvn_keystone_editor_link& editor, kvn_output_proxy_lists& lists,
                                       int display_number);
    // The test window goes first.
    ~kvn_keystone2element_proxy_monitor() override;

    int get_display_number() const { return display_number; }
    // "1920x1080/ 32bpp/ 60Hz" for each listed mode, in list order.
    const std::vector<wxString>& get_mode_labels() const { return mode_labels; }
    int get_current_mode_index() const { return current_mode_index; }
    void set_current_mode_index(int index);
    kvn_display_test_window* test_window() const { return output_window.get(); }
    // The proxy left the editor's list: its test window goes now.
    void release_test_window();
    static wxString mode_label(const wxVideoMode& mode);
    // The warning lines of the panel (without the warning glyph).
    std::vector<wxString> warnings();

    // Lowers the test window's counter; hides the window when it was 0.
    void draw_output() override;
    // Re-enumerates the monitors and lays the proxy out as the system now
    // reports it; the test window takes the monitor's place, hidden.
    void sync_geometry() override;
    colour4 get_editor_colour() override;
    colour4 get_output_colour() override;
    kvn_display_record* get_display_record() override;
    wxString get_display_name() override;
    void draw_display_panel() override;
    void set_display_mode(int mode, const colour4& colour) override;
    // The selected mode, then position and size, to the system; then
    // sync_geometry. Nothing without a listed mode.
    void apply_monitor_position(kvn_display_record& record);

protected:
    void place_name_label() override;

private:
    int display_number;
    std::unique_ptr<kvn_display_test_window> output_window;
    std::vector<wxString> mode_labels;
    int current_mode_index = -1;
};
