// kvn_output_proxy_lists: the display records the keystone editor's output
// proxies stand for: the monitor list (one record per system monitor, in
// left-edge order) and the output-window list (one per output window, in
// list order). A proxy keeps only a number (display number or window index)
// and looks its record up at every use, so a refresh never leaves it with a
// stale record. It also keeps the output-window panels' shared state: the
// "Cover monitors:" check marks and the flag of changes not yet applied.
//
// The keystone editor owns it; the displays come from the editor's services
// at every call (none while there are no display targets). GUI thread only.
#pragma once
#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>

#include "keystone/outputs/kvn_display_record.h"

class kvn_keystone2_services;
class kvn_output_display_targets;

class kvn_output_proxy_lists {
public:
    // The services outlive the lists.
    explicit kvn_output_proxy_lists(kvn_keystone2_services& services);

    // The display targets, or null.
    kvn_output_display_targets* targets() const;
    bool is_shutting_down() const;

    // Re-enumerates the monitors into the monitor list.
    void refresh_monitor_list();
    // Reads every output window into the output-window list.
    void refresh_window_list();
    // Whether the number of monitors (windows) differs from the list's.
    bool monitor_count_changed() const;
    bool window_count_changed() const;

    const std::vector<kvn_display_record>& monitor_records() const { return monitors_; }
    const std::vector<kvn_display_record>& window_records() const { return windows_; }
    // The monitor record of a display number / the window record of an
    // index; null when none.
    kvn_display_record* monitor_record(int display_number);
    kvn_display_record* window_record(std::size_t index);

    // The main frame's rectangle; (0, 0, 0, 0) without targets or while the
    // program shuts down.
    wxRect main_frame_rect() const;

    // "Cover monitors:": one flag per monitor record (resized on use).
    std::vector<bool>& cover_marks();
    // The union of the checked monitors in list order: a checked rectangle
    // replaces a union without area (a side below 1), later ones join.
    wxRect cover_union() const;
    bool changes_pending = false;

    // The engine frame rate (/performance/ framerate, default 30), read
    // once and kept.
    int engine_frame_rate();

private:
    kvn_keystone2_services& services_;
    std::vector<kvn_display_record> monitors_;
    std::vector<kvn_display_record> windows_;
    std::vector<bool> cover_marks_;
    int frame_rate_ = 0;
};
