/*
 * Holds one heap-allocated row per media and finds it through two maps, by button id for clicks
 * and by media for progress counts. set_work discards the rows and builds them anew from a copied
 * work map; update_progress then changes the counts and labels of a row it finds. The maps and the
 * row vector share rows_lock, a non-recursive mutex, so a method holding it must not call another
 * that takes it.
 */
#include "editor/kvn_compressionprogress.h"

#include <algorithm>

#include <wx/intl.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/compression/kvn_compression_suspender.h"

namespace {

const kvn_color progress_background{0.15f, 0.15f, 0.15f, 1.0f};
const kvn_color progress_button_red{0.6f, 0.0f, 0.0f, 1.0f};
const kvn_color progress_grey{0.45f, 0.45f, 0.45f, 1.0f};
constexpr float progress_gap = 0.05f;
// In screen pixels before DPI scaling; draw_row converts it to widget units.
constexpr float progress_scrollbar_px = 17.0f;

wxString progress_suspended_text() { return "(" + wxGetTranslation("Suspended") + ")"; }

wxString progress_count_text(std::int32_t done, std::int32_t total) {
    return wxString::Format(" %d/%d", static_cast<int>(done), static_cast<int>(total));
}

}  // namespace

kvn_compressionprogress::kvn_compressionprogress(kvn_compression_suspender& given) : suspender(given) {
    bbox = kvn_rect(0.0f, 0.0f, 30.0f, 30.0f);
    scroll_bar.setValue(1.0f);
    scroll_bar.set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, bbox.height()));
}

kvn_compressionprogress::~kvn_compressionprogress() { clear_rows(); }

void kvn_compressionprogress::handle_mouseevent(const t_widget_mouse_event& /*event*/) {}

void kvn_compressionprogress::clear_rows() {
    std::lock_guard<std::mutex> hold(rows_lock);
    // The maps hold raw pointers to the rows, so all three containers are emptied under one lock.
    rows_by_id.clear();
    rows_by_media.clear();
    rows.clear();
}

std::size_t kvn_compressionprogress::row_count() const {
    std::lock_guard<std::mutex> hold(rows_lock);
    return rows.size();
}

void kvn_compressionprogress::set_work(const compression_work_map& copy) {
    if (!kvn_shell::is_gui_thread_or_unrecorded()) return;
    work_copy = copy;
    // Takes rows_lock itself, so it has to run before the loop locks. The loop locks once per row;
    // a progress update arriving between two rows is dropped if its media has no row yet.
    clear_rows();
    for (const auto& [media, entry] : work_copy) {
        std::lock_guard<std::mutex> hold(rows_lock);
        auto row = std::make_unique<compression_row>();
        row->media = media;
        row->status_button.set_x2(4.0f);
        row->path_label.set_x2(12.0f);
        row->count_label.set_x2(6.0f);
        row->path_label.set_text(media ? media->get_filename().GetFullPath() : wxString());
        // A media the user suspended stays shown (and clicked) as such.
        row->suspended = entry.suspended;
        row->status_button.set_text(entry.suspended ? progress_suspended_text() : wxGetTranslation("Suspend"));
        // Ids follow the row's position: the first row gets 100, the third 102. A rebuild hands
        // them out again, so an id is good for the current list only.
        const std::int32_t id = first_button_id + static_cast<std::int32_t>(rows.size());
        row->status_button.set_target(self(), id);
        // The pointer stays valid when the vector grows, because the row lives on the heap and
        // just its unique_ptr moves.
        rows_by_id[id] = row.get();
        rows_by_media[media] = row.get();
        rows.push_back(std::move(row));
    }
}

void kvn_compressionprogress::update_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done) {
    std::lock_guard<std::mutex> hold(rows_lock);
    const auto found = rows_by_media.find(media);
    if (found == rows_by_media.end()) return;
    compression_row& row = *found->second;
    row.total = total;
    row.done = done;
    row.count_label.set_text(progress_count_text(done, total));
    if (done == total) row.status_button.set_text("Done");
}

void kvn_compressionprogress::receive_notification(const t_widget_notification& notification) {
    if (notification.kind != 1.0f) return;
    kvn_cached_media* media = nullptr;
    {
        std::lock_guard<std::mutex> hold(rows_lock);
        const auto found = rows_by_id.find(static_cast<std::int32_t>(notification.id));
        if (found == rows_by_id.end()) return;
        compression_row& row = *found->second;
        // The suspender is asked to toggle, not told the new state, so the row's flag, which
        // starts from the work entry, has to flip once per click as well.
        row.suspended = !row.suspended;
        row.status_button.set_text(row.suspended ? progress_suspended_text() : wxGetTranslation("Running"));
        media = row.media;
    }
    // The work lock is taken after the rows lock is given back: the
    // compression thread takes them the other way round.
    if (media) suspender.toggle_compression_suspended(*media);
}

kvn_compressionprogress::row_texts kvn_compressionprogress::texts_of(std::int32_t button_id) const {
    std::lock_guard<std::mutex> hold(rows_lock);
    const auto found = rows_by_id.find(button_id);
    if (found == rows_by_id.end()) return {};
    const compression_row& row = *found->second;
    return {row.status_button.get_text(), row.path_label.get_text(), row.count_label.get_text()};
}

kvn_rect kvn_compressionprogress::status_button_rect(std::int32_t button_id) const {
    std::lock_guard<std::mutex> hold(rows_lock);
    const auto found = rows_by_id.find(button_id);
    if (found == rows_by_id.end()) return {};
    return found->second->status_button.get_screen_rect();
}

void kvn_compressionprogress::draw() {
    set_color(progress_background);
    kvn_widget::draw();
    const gl_depth_offset_scope lifted(gl_depth_offset_scope::layer_step);
    // One pixel of the screen in the widget's units.
    const float screen_width = screen_rect.width();
    // 30 units across 600 pixels give 0.05 units per pixel; a rectangle without width gives 0
    // instead of a division by zero.
    const float pixel_in_units = screen_width > 0.0f ? bbox.width() / screen_width : 0.0f;
    std::int32_t count = 0;
    {
        // Held while the rows draw, since update_progress may change a label's text from the
        // compression thread.
        std::lock_guard<std::mutex> hold(rows_lock);
        matrix_mode_modelview();
        const gl_matrix_scope rows_matrix;
        // Starts at the top left corner; each row first moves down by its button's height, and
        // these moves add up. rows_matrix undoes them at the end of the block, before the scroll
        // bar is placed.
        translate_matrix(bbox.x1, bbox.y2, 0.0f);
        for (const std::unique_ptr<compression_row>& row : rows) {
            translate_matrix(0.0f, -row->status_button.get_height(), 0.0f);
            draw_row(*row, pixel_in_units);
        }
        count = static_cast<std::int32_t>(rows.size());
    }
    // 12 rows give a page of 12 in 12, 45 rows a page of 30 in 45.
    scroll_bar.set_page(count, std::min(count, shown_rows));
    const gl_matrix_scope bar_matrix;
    scroll_bar.set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, bbox.height()));
    translate_matrix(bbox.x2, bbox.y1, 0.0f);
    set_color(progress_grey);
    scroll_bar.draw();
}

void kvn_compressionprogress::draw_row(compression_row& row, float pixel_in_units) {
    row.status_button.set_x2(8.0f);
    row.count_label.set_x2(8.0f);
    const float bar = progress_scrollbar_px * get_dpi_scale() * pixel_in_units;
    // The path gets what the others leave: of 30 units, a 0.85 unit bar and two 8 unit buttons
    // leave 13.15. The lower bound keeps the width from turning negative.
    row.path_label.set_x2(
        std::max(0.0f, bbox.width() - bar - row.status_button.get_width() - row.count_label.get_width()));
    // Undoes the sideways moves below, so that the loop in draw adds up vertical steps only.
    const gl_matrix_scope row_matrix;
    set_color(progress_button_red);
    row.status_button.draw();
    translate_matrix(row.status_button.get_width() + progress_gap, 0.0f, 0.0f);
    set_color(progress_grey);
    row.path_label.draw();
    translate_matrix(row.path_label.get_width() + progress_gap, 0.0f, 0.0f);
    set_color(progress_grey);
    row.count_label.draw();
}
