// kvn_dialog_compressionsettings: "Compress To Hardware", asked while a
// picture folder opens when some of its 50-frame chunks have no up-to-date
// frame cache file: the compression quality (with an estimate of the time
// it takes) and the frame rate the sequence plays at. On "Import" both are
// stored in /compression/ and the chunks are queued for compression.
//
// Threads: GUI thread; check_folder_cache answers true without asking on
// any other thread.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <vector>

class kvn_cached_media;
class kvn_config;
class kvn_modal_dialogs;
class wxRadioBox;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

class kvn_dialog_compressionsettings : public wxDialog {
public:
    // Queues the chunk holding frame for compression.
    using chunk_queue = std::function<void(kvn_cached_media& media, std::int32_t frame)>;

    kvn_dialog_compressionsettings(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                   long style = wxDEFAULT_DIALOG_STYLE);

    // True: the folder may go on opening; false: the operator declined or
    // the frame size does not suit the chosen quality.
    // The settings store keeps the chosen quality and frame rate.
    static bool check_folder_cache(kvn_cached_media& media, kvn_modal_dialogs& dialogs, kvn_config& config,
                                   const chunk_queue& queue);
    // The first frames of the chunks whose file is missing or older than
    // the chunk's pictures.
    static std::vector<std::int32_t> chunks_to_compress(kvn_cached_media& media);
    // The time text for frames of w x h at quality ("%H:%M:%S").
    static wxString estimate_text(int w, int h, int quality, int frames);
    static wxString quality_name(int quality);

    void OnQualityScroll(wxScrollEvent& event);
    void refresh_estimate();

    wxSlider* quality_slider() const { return slider_; }
    wxRadioBox* rate_box() const { return rate_; }
    wxStaticText* time_text() const { return time_; }
    wxStaticText* quality_label() const { return quality_; }
    wxStaticText* file_text() const { return file_; }

    std::int32_t media_width = 0;
    std::int32_t media_height = 0;
    std::int32_t estimate_frames = 1000;

private:
    wxStaticText* file_ = nullptr;
    wxStaticText* time_ = nullptr;
    wxSlider* slider_ = nullptr;
    wxStaticText* quality_ = nullptr;
    wxRadioBox* rate_ = nullptr;
};
