// kvn_dialogmedia: the "Media Settings" dialog, a notebook of eight pages:
// "Video", "Flash Movies", "Image Sequence", "Images", "Live Devices",
// "Streaming", "Supertitle Text" and "PDF".
//
// The dialog fills and writes some settings itself; its opener
// (kvn_media_settings_command.h) fills the rest and writes them after OK.
// Written at once, whatever the dialog's answer: the five "open" boxes, the
// virtual capture box, the sender list on Add and on a row's removal (with
// the rows' boxes as they stand), and on the page "Supertitle Text" the
// font, the three colours, both alignments, both offsets and the outline
// width, and a live device's size and rate on OK of its "Live Devices"
// dialog. Building the dialog reads the five "open" boxes, every listed
// live device's opening state, size and rate, and the virtual camera's
// capture size and rate in the KVNBase store, where missing values are
// recorded with their defaults (320, 240, 30).
//
// Sender rows: a label with the entry's address, an NDI and a Spout box
// (each ticked as kvn_virtual_sender_item reads the entry) and a close
// button whose identifier is first_sender_close_id + the row's index. A
// click on a close button removes its entry; the rows are rebuilt after the
// click has been handled.
//
// The page "Live Devices" is kvn_live_devices_page over the media cache
// handed in (null: an empty device list); its "Live Devices" dialog is
// shown through the modal dialogs handed in.
//
// The font and colour choosers are asked through the choosers handed in.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

#include <vector>

class kvn_config;
class kvn_globalmediacache;
class kvn_live_devices_page;
class kvn_modal_dialogs;
struct kvn_bool_setting;
class kvn_preview_text_wxpanel;
class kvn_text_style_choosers;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxNotebook;
class wxRadioBox;
class wxScrolledWindow;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class kvn_dialogmedia : public wxDialog {
public:
    static constexpr int open_video_id = 6999;
    static constexpr int open_flash_id = 7000;
    static constexpr int as_limit_id = 7001;
    static constexpr int check_sequences_id = 7002;
    static constexpr int open_images_id = 7003;
    static constexpr int open_live_id = 7004;
    static constexpr int live_list_id = 7005;
    static constexpr int virtual_capture_id = 7006;
    static constexpr int capture_width_id = 7007;
    static constexpr int capture_height_id = 7008;
    static constexpr int text_preview_id = 7009;
    static constexpr int background_colour_id = 7010;
    static constexpr int outline_colour_id = 7011;
    static constexpr int font_id = 7012;
    static constexpr int font_colour_id = 7013;
    static constexpr int outline_width_id = 7014;
    static constexpr int vertical_alignment_id = 7015;
    static constexpr int vertical_offset_id = 7016;
    static constexpr int horizontal_alignment_id = 7017;
    static constexpr int horizontal_offset_id = 7018;
    static constexpr int open_pdf_cache_id = 7019;
    static constexpr int first_sender_close_id = 7999;
    static constexpr int sender_columns = 4;

    // config, choosers, dialogs and cache must outlive the dialog. The title
    // is always the translated "Media Settings".
    kvn_dialogmedia(wxWindow* parent, kvn_config& config, kvn_text_style_choosers& choosers, kvn_modal_dialogs& dialogs,
                    kvn_globalmediacache* cache, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    wxNotebook* notebook() const { return notebook_; }
    // "Video"
    wxCheckBox* open_video() const { return open_video_; }
    wxCheckBox* prefer_external() const { return prefer_external_; }
    wxCheckBox* hardware_acceleration() const { return hardware_acceleration_; }
    wxSpinCtrl* preloaded_decoders() const { return preloaded_decoders_; }
    // "Flash Movies"
    wxCheckBox* open_flash() const { return open_flash_; }
    wxSlider* as_limit() const { return as_limit_; }
    // "Image Sequence", "Images", "Live Devices"
    wxCheckBox* check_sequences() const { return check_sequences_; }
    wxCheckBox* open_images() const { return open_images_; }
    kvn_live_devices_page* live_page() const { return live_page_; }
    // "Streaming"
    wxCheckBox* virtual_capture() const { return virtual_capture_; }
    wxSpinCtrl* capture_width() const { return capture_width_; }
    wxSpinCtrl* capture_height() const { return capture_height_; }
    wxCheckBox* pure_internal() const { return pure_internal_; }
    wxComboBox* sender_address() const { return sender_address_; }
    int sender_row_count() const;
    wxStaticText* sender_label(int row) const;
    wxCheckBox* sender_ndi(int row) const;
    wxCheckBox* sender_spout(int row) const;
    wxWindow* sender_close(int row) const;
    // "Supertitle Text"
    kvn_preview_text_wxpanel* text_preview() const { return text_preview_; }
    wxButton* font_colour_button() const { return font_colour_; }
    wxSpinCtrl* outline_width() const { return outline_width_; }
    wxSpinCtrl* background_alpha() const { return background_alpha_; }
    wxCheckBox* cut_out_text() const { return cut_out_text_; }
    wxSpinCtrl* layer_position() const { return layer_position_; }
    wxSpinCtrl* track_position() const { return track_position_; }
    wxSpinCtrl* standard_time() const { return standard_time_; }
    wxSpinCtrl* line_spacing() const { return line_spacing_; }
    wxRadioBox* vertical_alignment() const { return vertical_alignment_; }
    wxSpinCtrl* vertical_offset() const { return vertical_offset_; }
    wxRadioBox* horizontal_alignment() const { return horizontal_alignment_; }
    wxSpinCtrl* horizontal_offset() const { return horizontal_offset_; }
    // "PDF"
    wxSpinCtrl* pdf_resolution() const { return pdf_resolution_; }

    // The "open" boxes: each writes its state at once (the live one is the
    // page "Live Devices"'s own).
    void OnOpenVideoMedia(wxCommandEvent& event);
    void OnOpenFlashMedia(wxCommandEvent& event);
    void OnCheckImageSequences(wxCommandEvent& event);
    void OnOpenImages(wxCommandEvent& event);

    // Writes the capture box's state at once and enables Width and Height
    // exactly while it is ticked.
    void OnVirtualCaptureToggled(wxCommandEvent& event);
    // Stores the rows, appends the address field's text and ";;", rebuilds.
    void OnAddVirtualSender(wxCommandEvent& event);
    // Stores the rows and removes the entry of the clicked close button; the
    // rows are rebuilt once the click has been handled.
    void OnRemoveVirtualSender(wxCommandEvent& event);
    // Reads the sender list and builds one row per entry.
    void rebuild_virtual_sender_rows();
    // Writes the rows back as the sender list, each entry with three ";".
    // Does nothing while a rebuild is pending: the list then already holds
    // what the rows show.
    void store_virtual_sender_rows();

    // The handlers of the page "Supertitle Text".
    virtual void OnFont(wxCommandEvent& event);
    virtual void OnBackgroundColour(wxCommandEvent& event);
    virtual void OnFontColour(wxCommandEvent& event);
    virtual void OnOutlineColour(wxCommandEvent& event);
    virtual void OnHorizontalAlignment(wxCommandEvent& event);
    virtual void OnVerticalAlignment(wxCommandEvent& event);
    virtual void OnVerticalOffset(wxSpinEvent& event);
    virtual void OnHorizontalOffset(wxSpinEvent& event);
    virtual void OnOutlineWidth(wxSpinEvent& event);
    void OnOpenPdfCache(wxCommandEvent& event);

    // Has the text preview painted again, its background erased.
    void refresh_text_preview();

private:
    wxWindow* build_video_page(wxWindow* book);
    wxWindow* build_flash_page(wxWindow* book);
    wxWindow* build_sequence_page(wxWindow* book);
    wxWindow* build_images_page(wxWindow* book);
    wxWindow* build_live_page(wxWindow* book, kvn_modal_dialogs& dialogs, kvn_globalmediacache* cache);
    wxWindow* build_streaming_page(wxWindow* book);
    wxWindow* build_text_page(wxWindow* book);
    wxWindow* build_pdf_page(wxWindow* book);
    void fill_open_boxes();
    void record_camera_size();
    void write_open_box(wxCommandEvent& event, const wxCheckBox* box, const kvn_bool_setting& open);
    wxWindow* sender_cell(int row, int column) const;
    void run_pending_rebuild();
    void choose_colour(wxColour (*get)(kvn_config&), void (*set)(kvn_config&, const wxColour&));

    kvn_config& config_;
    kvn_text_style_choosers& choosers_;
    wxNotebook* notebook_ = nullptr;
    wxCheckBox* open_video_ = nullptr;
    wxCheckBox* prefer_external_ = nullptr;
    wxCheckBox* hardware_acceleration_ = nullptr;
    wxSpinCtrl* preloaded_decoders_ = nullptr;
    wxCheckBox* open_flash_ = nullptr;
    wxSlider* as_limit_ = nullptr;
    wxCheckBox* check_sequences_ = nullptr;
    wxCheckBox* open_images_ = nullptr;
    kvn_live_devices_page* live_page_ = nullptr;
    wxCheckBox* virtual_capture_ = nullptr;
    wxSpinCtrl* capture_width_ = nullptr;
    wxSpinCtrl* capture_height_ = nullptr;
    wxCheckBox* pure_internal_ = nullptr;
    wxComboBox* sender_address_ = nullptr;
    wxScrolledWindow* sender_area_ = nullptr;
    wxFlexGridSizer* sender_grid_ = nullptr;
    bool rebuild_pending_ = false;
    kvn_preview_text_wxpanel* text_preview_ = nullptr;
    wxButton* font_colour_ = nullptr;
    wxSpinCtrl* outline_width_ = nullptr;
    wxSpinCtrl* background_alpha_ = nullptr;
    wxCheckBox* cut_out_text_ = nullptr;
    wxSpinCtrl* layer_position_ = nullptr;
    wxSpinCtrl* track_position_ = nullptr;
    wxSpinCtrl* standard_time_ = nullptr;
    wxSpinCtrl* line_spacing_ = nullptr;
    wxRadioBox* vertical_alignment_ = nullptr;
    wxSpinCtrl* vertical_offset_ = nullptr;
    wxRadioBox* horizontal_alignment_ = nullptr;
    wxSpinCtrl* horizontal_offset_ = nullptr;
    wxSpinCtrl* pdf_resolution_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
