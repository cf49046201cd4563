/*
 * Keeps snapshots of the monitors and output windows as records, copied from the display targets
 * on each refresh. Edits to a record stay in the list until a caller hands them to the targets,
 * and the next refresh discards them. The count checks tell a caller when a list no longer matches
 * the displays. Cover marks are kept apart from the monitor records, by index, so they survive a
 * refresh.
 */
#include "keystone/outputs/kvn_output_proxy_lists.h"

#include "foundation/config/kvn_config.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/outputs/kvn_output_display_modes.h"

namespace {

kvn_display_record proxy_lists_monitor_record(const kvn_monitor_info& monitor, int number) {
    kvn_display_record record;
    record.x = monitor.geometry.x;
    record.y = monitor.geometry.y;
    record.width = monitor.geometry.width;
    record.height = monitor.geometry.height;
    record.display_number = number;
    record.device_name = wxString(monitor.device_name);
    record.friendly_name = wxString(monitor.friendly_name);
    record.pixel_scale_x = monitor.scale_x;
    record.is_primary = monitor.primary;
    record.scale_factor = monitor.scale_factor;
    record.video_modes = monitor.video_modes;
    record.current_mode = monitor.current_mode;
    record.monitor = monitor;
    return record;
}

}  // namespace

kvn_output_proxy_lists::kvn_output_proxy_lists(kvn_keystone2_services& services) : services_(services) {}

kvn_output_display_targets* kvn_output_proxy_lists::targets() const { return services_.display_targets(); }

bool kvn_output_proxy_lists::is_shutting_down() const { return services_.is_shutting_down(); }

// Clears first, so without targets the list ends up empty. This invalidates record pointers handed
// out earlier. The display number is the place in the enumeration, so a monitor can get another
// number when the set of monitors changes.
void kvn_output_proxy_lists::refresh_monitor_list() {
    monitors_.clear();
    kvn_output_display_targets* displays = targets();
    if (!displays) return;
    const std::vector<kvn_monitor_info> found = displays->monitors();
    for (std::size_t number = 0; number < found.size(); ++number) {
        monitors_.push_back(proxy_lists_monitor_record(found[number], static_cast<int>(number)));
    }
}

// The same clearing rule holds here. The records keep the order of the targets, which is why
// window_record can use the window index directly as the list position.
void kvn_output_proxy_lists::refresh_window_list() {
    windows_.clear();
    const kvn_output_display_targets* displays = targets();
    if (!displays) return;
    const std::size_t count = displays->count();
    for (std::size_t index = 0; index < count; ++index) {
        const kvn_output_window_view view = displays->window(index);
        kvn_display_record record;
        record.x = view.rect.x;
        record.y = view.rect.y;
        record.width = view.rect.width;
        record.height = view.rect.height;
        record.device_name = view.title;
        record.has_window = view.exists;
        record.window_index = index;
        windows_.push_back(record);
    }
}

// Compares counts only: a monitor that moved or was swapped for another goes unnoticed. Without
// targets the count is 0, so a filled list then reads as changed. Each call enumerates the
// monitors anew.
bool kvn_output_proxy_lists::monitor_count_changed() const {
    kvn_output_display_targets* displays = targets();
    return (displays ? displays->monitors().size() : 0) != monitors_.size();
}

bool kvn_output_proxy_lists::window_count_changed() const {
    const kvn_output_display_targets* displays = targets();
    return (displays ? displays->count() : 0) != windows_.size();
}

kvn_display_record* kvn_output_proxy_lists::monitor_record(int display_number) {
    for (kvn_display_record& record : monitors_) {
        if (record.display_number == display_number) return &record;
    }
    return nullptr;
}

// The pointer goes straight into the list, so callers can edit the record, but it holds only until
// the next refresh_window_list.
kvn_display_record* kvn_output_proxy_lists::window_record(std::size_t index) {
    return index < windows_.size() ? &windows_[index] : nullptr;
}

wxRect kvn_output_proxy_lists::main_frame_rect() const {
    kvn_output_display_targets* displays = targets();
    if (!displays || is_shutting_down()) return {0, 0, 0, 0};
    return displays->main_frame_rect();
}

std::vector<bool>& kvn_output_proxy_lists::cover_marks() {
    // Marks keep their index: growing from 2 to 3 monitors adds an unchecked third, and shrinking
    // drops the marks at the end.
    cover_marks_.resize(monitors_.size(), false);
    return cover_marks_;
}

wxRect kvn_output_proxy_lists::cover_union() const {
    wxRect joined{0, 0, 0, 0};
    // Bounded by both sizes, because after a monitor refresh the marks keep their old length until
    // cover_marks is called.
    for (std::size_t index = 0; index < monitors_.size() && index < cover_marks_.size(); ++index) {
        if (!cover_marks_[index]) continue;
        const kvn_display_record& record = monitors_[index];
        const wxRect rect{record.x, record.y, record.width, record.height};
        if (joined.width < 1 || joined.height < 1) {
            joined = rect;
        } else {
            // Union gives the bounding rectangle, gaps included: (0, 0, 1920, 1080) joined with
            // (1920, 0, 1280, 1024) makes (0, 0, 3200, 1080).
            joined.Union(rect);
        }
    }
    return joined;
}

int kvn_output_proxy_lists::engine_frame_rate() {
    // 0 means not read yet. A configured value below 1 becomes 30, so the kept rate is at least 1
    // and later changes to the setting are not picked up.
    if (frame_rate_ == 0) {
        frame_rate_ = services_.config().get_int("/performance/", "framerate", 30);
        if (frame_rate_ < 1) frame_rate_ = 30;
    }
    return frame_rate_;
}
