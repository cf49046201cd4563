// kvn_compressionprogress: the Capture tab's list of the media the
// compression thread builds frame cache files for. One row per media: a
// red button that suspends or resumes the media ("Suspend", "(Suspended)",
// "Running", and "Done" once every queued frame is written), the media
// file's full path and " done/total". Rows are rebuilt from every copy of
// the work map (set_work) and counted up as frames are written
// (update_progress); a click on a row's button tells the suspender.
// Kind number 30; it ignores mouse events itself (the row buttons take
// them).
//
// Threads: set_work, receive_notification and draw on the GUI thread
// (set_work called on any other thread changes nothing); update_progress on
// the compression thread, which holds its work lock meanwhile. The rows are
// guarded by the rows lock, taken after the compression thread's work lock
// and never held while the suspender is called.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "media/compression/kvn_compression_work.h"
#include "widgetkinds/kvn_scrollbar.h"
#include "widgets/kvn_textbutton.h"

class kvn_compression_suspender;

class kvn_compressionprogress : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::compression_progress;
    // The first row's button id (target index of its status button).
    static constexpr std::int32_t first_button_id = 100;
    // Rows shown at once; the scroll bar's thumb shows the share.
    static constexpr std::int32_t shown_rows = 30;

    struct compression_row {
        kvn_cached_media* media = nullptr;  // not owned
        std::int32_t done = 0;
        std::int32_t total = 0;
        bool suspended = false;
        kvn_textbutton status_button;
        kvn_textbutton path_label;
        kvn_textbutton count_label;
    };

    // The suspender outlives the widget.
    explicit kvn_compressionprogress(kvn_compression_suspender& suspender);
    ~kvn_compressionprogress() override;

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    void receive_notification(const t_widget_notification& notification) override;

    void set_work(const compression_work_map& copy);
    void update_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done);
    void clear_rows();

    std::size_t row_count() const;
    // The texts of the row with that button id: status, path and count
    // (empty texts when there is none).
    struct row_texts {
        wxString status;
        wxString path;
        wxString count;
    };
    row_texts texts_of(std::int32_t button_id) const;
    // The screen rectangle of the row's status button at the last draw.
    kvn_rect status_button_rect(std::int32_t button_id) const;
    const kvn_scrollbar& scrollbar() const { return scroll_bar; }

private:
    void draw_row(compression_row& row, float pixel_in_units);

    kvn_compression_suspender& suspender;
    kvn_scrollbar scroll_bar;
    compression_work_map work_copy;
    mutable std::mutex rows_lock;
    std::map<std::int32_t, compression_row*> rows_by_id;
    std::map<kvn_cached_media*, compression_row*> rows_by_media;
    std::vector<std::unique_ptr<compression_row>> rows;
};
