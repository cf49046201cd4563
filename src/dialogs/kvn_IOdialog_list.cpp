// The External IO dialog's button grid under the event list: move, add,
// remove, copy, re-index and clear the line copies; load, insert and save
// mapping files through the receiver; export the list as an HTML table.
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "dialogs/kvn_dialog_getreindex_values.h"
#include "dialogs/kvn_io_map_html.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iobase.h"
#include "startup/kvn_label_lists.h"

namespace {

wxString list_utf8(const std::string& text) { return wxString::FromUTF8(text); }

// Both texts are passed untranslated and looked up here, so callers hand in the plain English
// literals that the translation catalogue uses as keys.
void show_box(kvn_modal_dialogs& dialogs, const char* message, const char* caption) {
    dialogs.show_message_box(nullptr, wxGetTranslation(message), wxGetTranslation(caption), wxOK, wxDefaultPosition);
}

// The key step after a line of this type: a 16-bit value takes two channels.
int channels_of(const kvn_iomapline& line) { return line.type == kvn_iomapline::type_pass_double_precision ? 2 : 1; }

}  // namespace

// Selection and focus are separate states in a wxListCtrl, and the dialog listens to both:
// selection feeds selected_rows_ and focus sets current_line_. Setting just one would leave the
// two out of step.
void kvn_IOdialog::select_and_focus(int row) {
    event_list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    event_list_->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

// Moves the selected lines by swapping neighbours, then rebuilds the list and puts the selection
// back on the new rows. The row nearest the edge in the direction of travel goes first, so a block
// keeps its order. Rows {1, 2} moved up swap 1 with 0, then 2 with 1, and end as {0, 1}; moving
// down needs the reversed order for the same reason.
void kvn_IOdialog::move_selected_lines(int step) {
    if (selected_rows_.empty() || step == 0) return;
    // A copy is needed because refresh_event_list empties selected_rows_, and the rows to select
    // again must outlive that.
    std::set<int> moved = selected_rows_;
    std::vector<int> order(selected_rows_.begin(), selected_rows_.end());
    if (step > 0) std::reverse(order.begin(), order.end());
    const int count = static_cast<int>(lines_.size());
    for (const int row : order) {
        // The leading row meets the edge first, so stopping there leaves the remaining rows in
        // place too. Going on would push the following rows past the stuck one and scramble the
        // block.
        if (row < 0 || row >= event_list_->GetItemCount() || row + step < 0 || row + step >= count) break;
        std::swap(lines_[static_cast<std::size_t>(row)], lines_[static_cast<std::size_t>(row + step)]);
        moved.erase(row);
        moved.insert(row + step);
    }
    refresh_event_list();
    for (const int row : moved) {
        selected_rows_.insert(row);
        select_and_focus(row);
    }
    changed_ = true;
}

void kvn_IOdialog::OnMoveUp(wxCommandEvent&) { move_selected_lines(-1); }

void kvn_IOdialog::OnMoveDown(wxCommandEvent&) { move_selected_lines(+1); }

void kvn_IOdialog::OnAdd(wxCommandEvent&) {
    if (!require_receiver()) return;
    auto line = std::make_unique<kvn_iomapline>();
    line->address = "[no receiver]";
    // With a current line the new one goes directly below it; without one it goes to the end.
    // Either way current_line_ then names the new line.
    if (has_line(current_line_)) {
        lines_.insert(lines_.begin() + current_line_ + 1, std::move(line));
        ++current_line_;
    } else {
        lines_.push_back(std::move(line));
        current_line_ = static_cast<int>(lines_.size()) - 1;
    }
    // Taken before the rebuild, since a focus event from the list writes current_line_.
    const int row = current_line_;
    refresh_event_list();
    select_and_focus(row);
    event_list_->EnsureVisible(row);
    changed_ = true;
}

void kvn_IOdialog::OnRemove(wxCommandEvent&) {
    if (!require_receiver()) return;
    // Lines that are not selected move over to a new vector, and the rest are destroyed when it
    // replaces lines_. The list's rows still hold raw pointers to the destroyed lines until
    // refresh_event_list has run, so nothing may read a row in between.
    std::vector<std::unique_ptr<kvn_iomapline>> kept;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!selected_rows_.contains(static_cast<int>(i))) kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
    current_line_ = no_line;
    refresh_event_list();
    changed_ = true;
}

void kvn_IOdialog::OnCopy(wxCommandEvent&) {
    if (!require_receiver()) return;
    if (!has_line(current_line_)) return;
    // Copies the whole line, script and address included, so the per-line flags and the context
    // have to be reset by hand afterwards.
    auto copy = std::make_unique<kvn_iomapline>(*lines_[static_cast<std::size_t>(current_line_)]);
    copy->has_on_trigger = copy->has_on_repeat = copy->has_on_always = false;
    copy->context = 0;
    // On DMX the copy takes the next free channel.
    if (receiver_->name() == "dmx") copy->keyB += channels_of(*copy);
    lines_.insert(lines_.begin() + current_line_ + 1, std::move(copy));
    ++current_line_;
    const int row = current_line_;
    refresh_event_list();
    changed_ = true;
    select_and_focus(row);
    event_list_->EnsureVisible(row);
}

void kvn_IOdialog::OnClearAll(wxCommandEvent&) {
    if (!require_receiver()) return;
    current_line_ = no_line;
    clear_lines();
    refresh_event_list();
    changed_ = true;
}

// Gives the selected lines one common keyA and consecutive keyB values, in list order from the
// top. Starting at keyB 10, a one-channel, a two-channel and another one-channel line get 10, 11
// and 13.
void kvn_IOdialog::OnReIndex(wxCommandEvent&) {
    if (!require_receiver()) return;
    if (selected_rows_.empty()) {
        show_box(dialogs_, "Please select some events", "No events selected");
        return;
    }
    kvn_dialog_getreindex_values values(nullptr, wxID_ANY, wxEmptyString);
    const std::optional<kvn_io_key_ranges> ranges = receiver_->get_key_ranges();
    if (!ranges) {
        show_box(dialogs_, "Not supported", "This IO does not support Re-Indexing");
        return;
    }
    values.set_values(wxGetTranslation(list_utf8(ranges->label_a)), wxGetTranslation(list_utf8(ranges->label_b)),
                      {ranges->range_a.first, ranges->range_a.last, ranges->range_a.step},
                      {ranges->range_b.first, ranges->range_b.last, ranges->range_b.step});
    if (dialogs_.show_modal_dialog(values) != wxID_OK) return;
    // The spin controls hold the number shown to the user, and the receiver's offset turns it into
    // the stored key. With an offset of -1, a shown 1 becomes key 0.
    const int keyA = values.first_spin()->GetValue() + ranges->range_a.offset;
    int keyB = values.second_spin()->GetValue() + ranges->range_b.offset;
    for (const int row : selected_rows_) {
        if (!has_line(row)) continue;
        kvn_iomapline& line = *lines_[static_cast<std::size_t>(row)];
        line.keyA = keyA;
        line.keyB = keyB;
        keyB += channels_of(line);
    }
    // Must stay after the loop, because the rebuild clears the very set the loop walks through.
    refresh_event_list();
    changed_ = true;
}

void kvn_IOdialog::OnLoad(wxCommandEvent&) {
    if (!require_receiver()) return;
    // A cancelled or failed load leaves the dialog's lines as they are.
    if (!receiver_->open_with_dialog(false)) return;
    // The lines now equal what the receiver already holds, so changed_ is not raised here.
    load_lines_from_receiver(no_line);
    refresh_event_list();
}

void kvn_IOdialog::OnInsert(wxCommandEvent&) {
    if (!require_receiver()) return;
    if (selected_rows_.size() != 1) {
        show_box(dialogs_, "Please select one single insertion point", "No events");
        return;
    }
    // Kept as a plain number, because refresh_event_list clears selected_rows_ before the new rows
    // are selected.
    const int point = *selected_rows_.begin();
    if (!receiver_->open_with_dialog(false)) return;
    // The new lines go in front of the selected one. With point 2 and three lines read, they take
    // rows 2 to 4 and the line that was at 2 moves to 5.
    const int read = load_lines_from_receiver(point);
    refresh_event_list();
    for (int row = point; row < point + read; ++row) {
        selected_rows_.insert(row);
        event_list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The receiver has just read the file by itself, while the dialog holds the old lines plus the
    // new ones. The flag makes the next hand-over give the receiver the combined list.
    changed_ = true;
}

void kvn_IOdialog::OnSave(wxCommandEvent&) {
    if (!require_receiver()) return;
    // The receiver writes its own mapping, so pending edits must reach it before save_as or the
    // file would lack them.
    check_changes_and_update_iobase();
    receiver_->save_as();
}

// Works from the dialog's own lines, so edits not yet handed to the receiver are in the table as
// well. The rows are collected before the file dialog opens, and a cancelled dialog writes
// nothing.
void kvn_IOdialog::OnSaveHtml(wxCommandEvent&) {
    if (!require_receiver()) return;
    std::vector<kvn_io_map_html::row> rows;
    for (int row = 0; row < event_list_->GetItemCount(); ++row) {
        const kvn_iomapline* line = row_line(row);
        if (!line) continue;
        // The type indexes the name table below, so it is forced into range first.
        const int type = std::clamp(line->type, 0, kvn_iomapline::type_last);
        rows.push_back({receiver_->keys_to_text(line->keyA, line->keyB), line->address,
                        std::string(io_action_names[type].utf8_str())});
    }
    const kvn_io_map_html html(std::move(rows));
    kvn_file_dialog_request request;
    request.message = wxGetTranslation("HTML File");
    request.default_file = "KovantaEvents.htm";
    request.wildcard = "*.htm";
    request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(GetParent(), request);
    if (!answer.confirmed) return;
    if (!html.write(std::filesystem::path(std::string(answer.path.utf8_str()))))
        KVN_ERROR("IO042: Cannot write the HTML file " + answer.path);
}
