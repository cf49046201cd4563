/*
 * Builds the media settings dialog and connects its controls with the stored settings. The
 * constructor has one builder per page create the controls and set the member pointers, then fills
 * the controls from the configuration, so filling must follow building. From then on the event
 * table brings clicks to the handlers; the checkbox handlers defined here share one helper, which
 * stores the new state without waiting for OK. Builders, fillers and handlers work on the same raw
 * control pointers, whose windows belong to their wx parents and are destroyed with the dialog.
 */
#include "dialogs/kvn_dialogmedia.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "dialogs/kvn_live_devices_page.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"

// Command events climb from a control through its page to the dialog, so one table serves controls
// on several pages by their identifiers. The close buttons of the sender rows have no entry: they
// are bound one by one as their rows are built.
wxBEGIN_EVENT_TABLE(kvn_dialogmedia, wxDialog)
    EVT_CHECKBOX(kvn_dialogmedia::open_video_id, kvn_dialogmedia::OnOpenVideoMedia)
    EVT_CHECKBOX(kvn_dialogmedia::open_flash_id, kvn_dialogmedia::OnOpenFlashMedia)
    EVT_CHECKBOX(kvn_dialogmedia::check_sequences_id, kvn_dialogmedia::OnCheckImageSequences)
    EVT_CHECKBOX(kvn_dialogmedia::open_images_id, kvn_dialogmedia::OnOpenImages)
    EVT_CHECKBOX(kvn_dialogmedia::virtual_capture_id, kvn_dialogmedia::OnVirtualCaptureToggled)
    EVT_BUTTON(wxID_ADD, kvn_dialogmedia::OnAddVirtualSender)
    EVT_BUTTON(kvn_dialogmedia::background_colour_id, kvn_dialogmedia::OnBackgroundColour)
    EVT_BUTTON(kvn_dialogmedia::outline_colour_id, kvn_dialogmedia::OnOutlineColour)
    EVT_BUTTON(kvn_dialogmedia::font_id, kvn_dialogmedia::OnFont)
    EVT_BUTTON(kvn_dialogmedia::font_colour_id, kvn_dialogmedia::OnFontColour)
    EVT_SPINCTRL(kvn_dialogmedia::outline_width_id, kvn_dialogmedia::OnOutlineWidth)
    EVT_RADIOBOX(kvn_dialogmedia::vertical_alignment_id, kvn_dialogmedia::OnVerticalAlignment)
    EVT_SPINCTRL(kvn_dialogmedia::vertical_offset_id, kvn_dialogmedia::OnVerticalOffset)
    EVT_RADIOBOX(kvn_dialogmedia::horizontal_alignment_id, kvn_dialogmedia::OnHorizontalAlignment)
    EVT_SPINCTRL(kvn_dialogmedia::horizontal_offset_id, kvn_dialogmedia::OnHorizontalOffset)
    EVT_BUTTON(kvn_dialogmedia::open_pdf_cache_id, kvn_dialogmedia::OnOpenPdfCache)
wxEND_EVENT_TABLE()

namespace {
constexpr int dialogmedia_border = 5;
constexpr int dialogmedia_spacer_width = 200;
constexpr int dialogmedia_spacer_height = 20;

// Takes the untranslated label, because the translation has to be looked up at run time. The tick
// set here is only a starting state: fill_open_boxes() replaces it before the constructor ends.
wxCheckBox* dialogmedia_open_box(wxWindow* parent, int id, const char* label) {
    auto* box = new wxCheckBox(parent, id, wxGetTranslation(label));
    box->SetValue(true);
    return box;
}
}  // namespace

// The configuration and the choosers are kept as references for the handlers; the modal dialogs
// and the media cache are not kept here but passed on to the live devices page.
kvn_dialogmedia::kvn_dialogmedia(wxWindow* parent, kvn_config& config, kvn_text_style_choosers& choosers,
                                 kvn_modal_dialogs& dialogs, kvn_globalmediacache* cache, wxWindowID id,
                                 const wxString& /*title*/, const wxPoint& position, const wxSize& size)
    : wxDialog(parent, id, wxEmptyString, position, size, wxDEFAULT_DIALOG_STYLE, "dialog"),
      config_(config),
      choosers_(choosers) {
    SetTitle(wxGetTranslation("Media Settings"));
    auto* main = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, wxID_ANY);
    main->Add(notebook_, 1, wxEXPAND, 0);
    // The order of these calls fixes the page indexes, from 0 for "Video" to 7 for "PDF". Passing
    // false leaves the choice of the first visible page to SetSelection(0) below.
    notebook_->AddPage(build_video_page(notebook_), wxGetTranslation("Video"), false);
    notebook_->AddPage(build_flash_page(notebook_), wxGetTranslation("Flash Movies"), false);
    notebook_->AddPage(build_sequence_page(notebook_), wxGetTranslation("Image Sequence"), false);
    notebook_->AddPage(build_images_page(notebook_), wxGetTranslation("Images"), false);
    notebook_->AddPage(build_live_page(notebook_, dialogs, cache), wxGetTranslation("Live Devices"), false);
    notebook_->AddPage(build_streaming_page(notebook_), wxGetTranslation("Streaming"), false);
    notebook_->AddPage(build_text_page(notebook_), wxGetTranslation("Supertitle Text"), false);
    notebook_->AddPage(build_pdf_page(notebook_), wxGetTranslation("PDF"), false);
    notebook_->SetSelection(0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL | wxALIGN_CENTER_VERTICAL, dialogmedia_border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, dialogmedia_border);
    main->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, dialogmedia_border);
    // Must precede the filling steps: rebuild_virtual_sender_rows() calls GetSizer()->Fit() and
    // would meet a null sizer without it.
    SetSizer(main);
    main->Fit(this);
    Layout();
    Centre(wxBOTH);

    fill_open_boxes();
    // The fifth "open" box, the disabled DirectGMA box and the device list.
    live_page_->fill();
    virtual_capture_->SetValue(config_.get(kvn_settings::media_virtual_open));
    record_camera_size();

    // The controls have been filled since the first layout, so each page is laid out again before
    // the dialog is measured a second time. A page without a sizer is passed over.
    for (std::size_t page = 0; page < notebook_->GetPageCount(); ++page)
        if (wxSizer* sizer = notebook_->GetPage(page)->GetSizer()) sizer->Layout();
    main->Fit(this);
    Layout();
    refresh_text_preview();
    rebuild_virtual_sender_rows();
    // Hidden, not destroyed: the pointer stays valid for font_colour_button(), and the button
    // keeps its entry in the event table.
    font_colour_->Hide();
}

// wxCheckBox::SetValue sends no event, so filling the boxes does not run their handlers and writes
// nothing back. The pages must have been built, as the box pointers are null before that.
void kvn_dialogmedia::fill_open_boxes() {
    namespace s = kvn_settings;
    open_video_->SetValue(config_.get(s::media_avi_open));
    open_flash_->SetValue(config_.get(s::media_swf_open));
    check_sequences_->SetValue(config_.get(s::media_imagesequences_open));
    open_images_->SetValue(config_.get(s::media_images_open));
}

wxWindow* kvn_dialogmedia::build_video_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Controls in a wxStaticBoxSizer are created as children of its static box rather than of the
    // page, as wxWidgets advises; the other builders do the same.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Video Settings"));
    wxWindow* inside = box->GetStaticBox();
    open_video_ = dialogmedia_open_box(inside, open_video_id, "Open video media");
    prefer_external_ = new wxCheckBox(inside, wxID_ANY, wxGetTranslation("Prefer external codecs(e)"));
    prefer_external_->SetToolTip(
        wxGetTranslation("If you check this toolbox, the software will not ask \"Internal or External\" any more"));
    hardware_acceleration_ =
        new wxCheckBox(inside, wxID_ANY, wxGetTranslation("Use hardware acceleration for decoding(e)"));
    // The field accepts 0 to 2 and starts at 0.
    preloaded_decoders_ =
        new wxSpinCtrl(inside, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 2, 0);
    box->Add(open_video_, 0, wxALL, dialogmedia_border);
    box->Add(prefer_external_, 0, wxALL, dialogmedia_border);
    box->Add(hardware_acceleration_, 0, wxALL, dialogmedia_border);
    auto* decoders = new wxBoxSizer(wxHORIZONTAL);
    decoders->Add(preloaded_decoders_, 0, wxALL | wxALIGN_CENTER_VERTICAL, dialogmedia_border);
    decoders->Add(new wxStaticText(inside, wxID_ANY, wxGetTranslation("Max. preloaded decoders ( gm )")), 0,
                  wxALIGN_CENTER_VERTICAL);
    box->Add(decoders, 0, 0, 0);
    // With proportion 0 the group keeps its natural height and the rest of the page stays empty.
    // The flash, sequence and images pages instead make the static box sizer the page's own sizer,
    // so there the group fills the page.
    column->Add(box, 0, wxALL | wxEXPAND, dialogmedia_border);
    page->SetSizer(column);
    return page;
}

wxWindow* kvn_dialogmedia::build_flash_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Flash Settings"));
    open_flash_ = dialogmedia_open_box(box->GetStaticBox(), open_flash_id, "Open Flash Media[e]");
    box->Add(open_flash_, 0, wxALL, dialogmedia_border);
    // A group inside the group: its static box is a child of the outer static box, and its
    // controls are children of the inner one.
    auto* limit =
        new wxStaticBoxSizer(wxHORIZONTAL, box->GetStaticBox(), wxGetTranslation("Scratchable or Script Controlled?"));
    wxWindow* inside = limit->GetStaticBox();
    limit->Add(new wxStaticText(inside, wxID_ANY,
                                wxGetTranslation("If swf frame count shorter \nthan this limit, let AS (ActionScript) "
                                                 "\ncontrol flash progress")),
               0, wxALL, dialogmedia_border);
    // The slider runs from 0 to 100. Its identifier has no entry in the event table; its value is
    // read through as_limit().
    as_limit_ = new wxSlider(inside, as_limit_id, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                             wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_LABELS | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL);
    // Only the slider has a proportion, so it takes the width left over by the text and by the
    // fixed gap of 200 pixels after it.
    limit->Add(as_limit_, 1, wxALL, dialogmedia_border);
    limit->Add(dialogmedia_spacer_width, dialogmedia_spacer_height, 0, wxALL, dialogmedia_border);
    box->Add(limit, 1, wxEXPAND, 0);
    page->SetSizer(box);
    return page;
}

wxWindow* kvn_dialogmedia::build_sequence_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Image Sequence Settings"));
    check_sequences_ = dialogmedia_open_box(box->GetStaticBox(), check_sequences_id, "Check for image sequences");
    box->Add(check_sequences_, 0, wxALL, dialogmedia_border);
    page->SetSizer(box);
    return page;
}

wxWindow* kvn_dialogmedia::build_images_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Image Settings"));
    open_images_ = dialogmedia_open_box(box->GetStaticBox(), open_images_id, "Open Images");
    box->Add(open_images_, 0, wxALL, dialogmedia_border);
    page->SetSizer(box);
    return page;
}

wxWindow* kvn_dialogmedia::build_live_page(wxWindow* book, kvn_modal_dialogs& dialogs, kvn_globalmediacache* cache) {
    // The typed pointer is kept because the constructor calls fill() on the page after all pages
    // exist. The page's constructor takes its arguments in a different order from this method.
    live_page_ = new kvn_live_devices_page(book, cache, config_, dialogs);
    return live_page_;
}

// When the event arrives the box already has its new state, so that state is what gets stored:
// unticking a box stores false. Nothing here takes it back on Cancel. Skip() lets further handlers
// see the event as well.
void kvn_dialogmedia::write_open_box(wxCommandEvent& event, const wxCheckBox* box, const kvn_bool_setting& open) {
    config_.set(open, box->GetValue());
    event.Skip();
}

// This handler and the three below differ only in the pair of box and setting they pass on; a
// wrong pair would store one box's state under another's setting.
void kvn_dialogmedia::OnOpenVideoMedia(wxCommandEvent& event) {
    write_open_box(event, open_video_, kvn_settings::media_avi_open);
}

void kvn_dialogmedia::OnOpenFlashMedia(wxCommandEvent& event) {
    write_open_box(event, open_flash_, kvn_settings::media_swf_open);
}

void kvn_dialogmedia::OnCheckImageSequences(wxCommandEvent& event) {
    write_open_box(event, check_sequences_, kvn_settings::media_imagesequences_open);
}

void kvn_dialogmedia::OnOpenImages(wxCommandEvent& event) {
    write_open_box(event, open_images_, kvn_settings::media_images_open);
}
