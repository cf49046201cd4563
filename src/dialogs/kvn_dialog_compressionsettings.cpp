/*
 * Finds the 50-frame chunks whose cache files are missing or stale, asks once for a quality and a
 * frame rate, and hands those chunks to a queue. check_folder_cache drives this: it gets the list
 * from chunks_to_compress, fills the dialog from the settings, and stores the choices, marks the
 * media and queues the chunks only after the size checks pass. Slider movements end in
 * refresh_estimate, which reads the public size fields, so these must be set first. One quality
 * index, 0 to 3, ties together the slider, the names and the speed table.
 */
#include "dialogs/kvn_dialog_compressionsettings.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <filesystem>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "media/cache/kvn_cached_media.h"
#include "platform/kvn_file_times.h"

namespace {

constexpr int compset_slider_id = 6999;
// Indexed by the quality, so its order must match quality_name and the slider's range; a further
// quality needs an entry here and wider range checks in both text functions.
constexpr double compset_pixels_per_second[] = {5242880.0, 1920000.0, 409600.0, 26214400.0};

}  // namespace

kvn_dialog_compressionsettings::kvn_dialog_compressionsettings(wxWindow* parent, wxWindowID id, const wxString& title,
                                                               const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    wxFont bold(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    auto* top_line = new wxStaticLine(this);
    file_ = new wxStaticText(this, wxID_ANY, "WWWWWWWWWWWWWWWWWWWW", wxDefaultPosition, wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL);
    file_->SetFont(bold);
    // A fixed minimum of 164 x 16, so the sizer's room for the name does not depend on the
    // placeholder text, which check_folder_cache replaces after the layout is done.
    file_->SetMinSize(wxSize(164, 16));
    time_ = new wxStaticText(this, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    time_->SetFont(bold);
    time_->SetMinSize(wxSize(80, -1));
    auto* middle_line = new wxStaticLine(this);
    slider_ = new wxSlider(this, compset_slider_id, 0, 0, 3);
    slider_->SetMinSize(wxSize(200, -1));
    quality_ = new wxStaticText(this, wxID_ANY, "");
    quality_->SetMinSize(wxSize(80, -1));
    auto* bottom_line = new wxStaticLine(this);
    // The settings keep the position in this list, not the number shown: a stored 2 means "50".
    // Reordering the entries would change what stored settings mean, and the count 6 is repeated
    // below and in check_folder_cache.
    const wxString rates[] = {"25", "30", "50", "60", "75", "100"};
    rate_ = new wxRadioBox(this, wxID_ANY, "FPS", wxDefaultPosition, wxDefaultSize, 6, rates, 1, wxRA_SPECIFY_ROWS);
    rate_->SetSelection(0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top_line, 0, wxEXPAND);
    auto* names = new wxBoxSizer(wxHORIZONTAL);
    names->Add(file_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    names->Add(time_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    column->Add(names, 1, wxALIGN_CENTER_HORIZONTAL);
    column->Add(middle_line, 0, wxEXPAND);
    auto* quality_row = new wxBoxSizer(wxHORIZONTAL);
    quality_row->Add(slider_, 0, wxALL, 5);
    quality_row->Add(quality_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(quality_row, 1, wxALIGN_CENTER_HORIZONTAL);
    column->Add(bottom_line, 0, wxEXPAND);
    column->Add(rate_, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* import = new wxButton(this, wxID_OK, "Import");
    import->SetDefault();
    buttons->Add(import, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Do not import"), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);
    Centre();
    // Each way of moving a slider (keys, page clicks, dragging, release) sends its own event type,
    // so all nine are bound to the one handler; the estimate then follows the thumb even during a
    // drag.
    Bind(wxEVT_SCROLL_TOP, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_BOTTOM, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_LINEUP, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_LINEDOWN, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_PAGEUP, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_PAGEDOWN, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_THUMBTRACK, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
    Bind(wxEVT_SCROLL_CHANGED, &kvn_dialog_compressionsettings::OnQualityScroll, this, compset_slider_id);
}

wxString kvn_dialog_compressionsettings::quality_name(int quality) {
    static const char* const names[] = {"Very Fast", "Fast", "Excellent", "Lossless"};
    return quality >= 0 && quality <= 3 ? wxString(names[quality]) : wxString();
}

wxString kvn_dialog_compressionsettings::estimate_text(int w, int h, int quality, int frames) {
    if (quality < 0 || quality > 3) return "00:00:00";
    // Milliseconds per frame: pixels times 1000 over the pixels per second of the quality. 1920 x
    // 1080 at quality 1 gives 2073600000 / 1920000 = 1080 ms, so 1000 frames read "00:18:00". The
    // 1000.0 makes the product a double before the height comes in, which keeps large frames from
    // overflowing an int.
    const auto per_frame = static_cast<float>(static_cast<double>(w) * 1000.0 * h / compset_pixels_per_second[quality]);
    const auto total = static_cast<long long>(static_cast<float>(frames) * per_frame);
    return wxTimeSpan::Milliseconds(total).Format("%H:%M:%S");
}

void kvn_dialog_compressionsettings::refresh_estimate() {
    const int quality = slider_->GetValue();
    time_->SetLabel(estimate_text(media_width, media_height, quality, estimate_frames));
    quality_->SetLabel(quality_name(quality));
}

void kvn_dialog_compressionsettings::OnQualityScroll(wxScrollEvent& /*event*/) { refresh_estimate(); }

std::vector<std::int32_t> kvn_dialog_compressionsettings::chunks_to_compress(kvn_cached_media& media) {
    std::vector<std::int32_t> chunks;
    wxFileName name = media.get_source_filename();
    name.SetExt("kvc");
    // One pass per chunk, the last of which may be short: 120 frames give the starts 0, 50 and
    // 100, looked up as __0.kvc, __50.kvc and __100.kvc in the source's folder. No frames give an
    // empty list.
    for (std::int64_t start = 0; start < static_cast<std::int64_t>(media.get_frame_count()); start += 50) {
        name.SetName(wxString::Format("__%i", static_cast<int>(start)));
        const std::string path = name.GetFullPath().utf8_string();
        const auto modified = kvn_file_times::modification_milliseconds(path.c_str());
        const wxDateTime newest = media.get_cache_chunk(static_cast<unsigned>(start));
        // Both times are in milliseconds. Equal times count as up to date, and without a valid
        // picture time an existing file is kept.
        const bool stale = modified && newest.IsValid() && newest.GetValue().GetValue() > *modified;
        if (!modified || stale) chunks.push_back(static_cast<std::int32_t>(start));
    }
    return chunks;
}

bool kvn_dialog_compressionsettings::check_folder_cache(kvn_cached_media& media, kvn_modal_dialogs& dialogs,
                                                        kvn_config& config, const chunk_queue& queue) {
    const std::vector<std::int32_t> chunks = chunks_to_compress(media);
    // Windows may only be made on the main thread, so elsewhere the folder opens with its outdated
    // chunks left unqueued.
    if (chunks.empty() || !wxIsMainThread()) return true;
    // Lasts until the function returns, so it spans the dialog and both message boxes; being
    // declared before the dialog, it is also released after it.
    render_block_scope blocked;
    kvn_dialog_compressionsettings dialog(get_main_frame(), wxID_ANY, "");
    dialog.quality_slider()->SetValue(config.get(kvn_settings::compression_quality));
    const int rate = config.get(kvn_settings::compression_framespersecond);
    // A stored value outside the list leaves the first rate, which the constructor selected.
    if (rate >= 0 && rate < 6) dialog.rate_box()->SetSelection(rate);
    dialog.file_text()->SetLabel(media.get_filename().GetFullName());
    dialog.media_width = media.get_width();
    dialog.media_height = media.get_height();
    // Setting the slider from code sends no scroll event, so the texts are brought up to date by
    // hand, after the media size is known.
    dialog.refresh_estimate();
    dialog.SetTitle("Compress To Hardware");
    if (dialogs.show_modal_dialog(dialog) != wxID_OK) return false;
    const int quality = dialog.quality_slider()->GetValue();
    const std::int64_t pixels = static_cast<std::int64_t>(dialog.media_width) * dialog.media_height;
    // The limit is 1048576 pixels: 1024 x 1024 passes without a question, 1920 x 1080 (2073600)
    // asks. Closing the question counts as "No", and both stop the folder from opening.
    if (quality == 3 && pixels > 0x100000) {
        kvn_messagebox ask(dialogs, config, get_main_frame(),
                           "Large media but 'lossless' chosen - \nyou may experience performance problems\nStill "
                           "want to use lossless?",
                           "Lossless?", wxYES_NO);
        const int answer = ask.ShowModal();
        if (answer == wxID_NO || answer == wxID_CANCEL) return false;
    }
    // The three lower qualities need both sides divisible by four: 1366 x 768 is refused because
    // 1366 % 4 is 2. The user gets no second try in this dialog; the call ends with false.
    if (quality < 3 && (dialog.media_width % 4 != 0 || dialog.media_height % 4 != 0)) {
        kvn_messagebox wrong(dialogs, config, get_main_frame(),
                             "Compressed media must be multiple of four in width and height.\nUse 'Lossless' or "
                             "rescale media.",
                             "Wrong media size", wxOK);
        wrong.ShowModal();
        return false;
    }
    // Reached only when nothing was refused, so a cancelled or rejected choice leaves the stored
    // settings as they were.
    config.set(kvn_settings::compression_quality, quality);
    config.set(kvn_settings::compression_framespersecond, dialog.rate_box()->GetSelection());
    // Set before the queue sees the media, so the storage mode is already in place when the first
    // chunk is handed over.
    media.set_stored_without_dxt(quality == 3);
    if (queue) {
        for (const std::int32_t start : chunks) queue(media, start);
    }
    return true;
}
