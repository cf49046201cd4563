// The pages "Supertitle Text" and "PDF" of the media settings dialog: the
// text media's defaults with their preview, and the PDF resolution and
// cache folder.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "dialogs/kvn_dialogmedia.h"
#include "dialogs/kvn_preview_text_wxpanel.h"
#include "dialogs/kvn_text_style_choosers.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_folder_explorer.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cachedtext.h"
#include "media/pdf/kvn_mediaclasspdf.h"

namespace {
// These sizes are plain pixels, except text_preview_min_height, which build_text_page passes
// through FromDIP so that the preview's floor scales with the display.
constexpr int text_border = 5;
constexpr int text_grid_gap = 10;
constexpr int text_empty_cell = 20;
constexpr int text_preview_min_height = 75;
constexpr int text_offset_limit = 4096;
constexpr const char* text_anchor_tooltip = "Text anchor position in pixels.\nThis is where the text is positioned.";

// The last argument makes the field open at low. A range that reaches below zero therefore opens
// at its negative end, so callers with such a range set the value themselves afterwards.
wxSpinCtrl* text_spin(wxWindow* parent, int id, int low, int high) {
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low, high, low);
}

// The text is the key of the translation lookup, and wx returns it unchanged when no catalogue has
// it. Endings such as "(r)" are part of the key, so editing a label also loses its translation.
wxStaticText* text_label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, wxGetTranslation(text));
}

// The order of items decides the index GetSelection returns, and the alignment handlers store that
// index. The array reference makes the compiler reject a list that does not have exactly three
// entries. One column stacks the choices vertically.
wxRadioBox* text_alignment(wxWindow* parent, int id, const char* title, const char* const (&items)[3]) {
    wxArrayString choices;
    for (const char* item : items) choices.Add(wxGetTranslation(item));
    return new wxRadioBox(parent, id, wxGetTranslation(title), wxDefaultPosition, wxDefaultSize, choices, 1,
                          wxRA_SPECIFY_COLS);
}

// A label above its field.
wxSizer* text_labelled(wxWindow* label, wxWindow* field) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, 0, 0);
    column->Add(field, 0, wxEXPAND, 0);
    return column;
}
}  // namespace

// Creates the page and stores the controls in members; their wx parent owns them, so the members
// must not be deleted. Apart from the preview, which is given config_, nothing here reads the
// settings: the fields open with fixed values. Alignment, offset and outline width have handlers
// below that write config_ as soon as they change, not when the dialog closes.
wxWindow* kvn_dialogmedia::build_text_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    text_preview_ = new kvn_preview_text_wxpanel(page, config_, text_preview_id);
    text_preview_->SetMinSize(wxSize(-1, page->FromDIP(text_preview_min_height)));

    // Cells fill row by row in the order of the Add calls, and the six rows of four take exactly
    // the 24 items added below. An item added or dropped shifts all that follow, so labels would
    // part from their fields.
    auto* grid = new wxFlexGridSizer(6, 4, text_grid_gap, text_grid_gap);
    // Columns count from 0, so the second one takes the spare width.
    grid->AddGrowableCol(1);
    grid->Add(new wxButton(page, background_colour_id, wxGetTranslation("Background Color")), 0, wxEXPAND);
    grid->Add(new wxButton(page, outline_colour_id, wxGetTranslation("Outline Color")), 0, wxEXPAND);
    grid->Add(new wxButton(page, font_id, wxGetTranslation("Font")), 0, wxEXPAND);
    font_colour_ = new wxButton(page, font_colour_id, wxGetTranslation("Font Color"));
    grid->Add(font_colour_, 0, wxEXPAND);

    outline_width_ = text_spin(page, outline_width_id, 0, 5);
    background_alpha_ = text_spin(page, wxID_ANY, 0, 255);
    wxStaticText* alpha_label = text_label(page, "Background Alpha (r)");
    alpha_label->SetToolTip(wxGetTranslation("0 = Full transparency\n255 = No transparency"));
    grid->Add(text_label(page, "Outline Width"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(outline_width_);
    grid->Add(alpha_label, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(background_alpha_);

    cut_out_text_ = new wxCheckBox(page, wxID_ANY, wxGetTranslation("Cut out Text(r)"));
    cut_out_text_->SetValue(true);
    grid->Add(cut_out_text_);
    // Three blank cells finish the check box's row, so that "Layer Position" starts in the first
    // column again.
    for (int cell = 0; cell < 3; ++cell) grid->Add(text_empty_cell, text_empty_cell);

    layer_position_ = text_spin(page, wxID_ANY, 1, 8);
    track_position_ = text_spin(page, wxID_ANY, 1, 4);
    grid->Add(text_label(page, "Layer Position"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(layer_position_);
    grid->Add(text_label(page, "Track Position"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(track_position_);

    // The upper limit of 100000000 ms is 100000 seconds, a little under 28 hours.
    standard_time_ = text_spin(page, wxID_ANY, 0, 100000000);
    line_spacing_ = text_spin(page, wxID_ANY, 50, 500);
    grid->Add(text_label(page, "Text Standard Time (ms)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(standard_time_);
    grid->Add(text_label(page, "Line Spacing (%)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(line_spacing_);

    // The two lists are ordered differently: "Center" has index 2 vertically but 1 horizontally.
    // These indexes go into the settings, so reordering a list would change the meaning of values
    // already stored.
    static constexpr const char* vertical_items[3] = {"Top", "Bottom", "Center"};
    static constexpr const char* horizontal_items[3] = {"Left", "Center", "Right"};
    vertical_alignment_ = text_alignment(page, vertical_alignment_id, "Alignment Vertical", vertical_items);
    horizontal_alignment_ = text_alignment(page, horizontal_alignment_id, "Alignment Horizontal", horizontal_items);
    vertical_offset_ = text_spin(page, vertical_offset_id, -text_offset_limit, text_offset_limit);
    // Without this the field would open at -4096, the low end that text_spin starts from. The
    // horizontal offset needs the same.
    vertical_offset_->SetValue(0);
    vertical_offset_->SetToolTip(wxGetTranslation("This is the top pixel position of the text"));
    horizontal_offset_ = text_spin(page, horizontal_offset_id, -text_offset_limit, text_offset_limit);
    horizontal_offset_->SetValue(0);
    horizontal_offset_->SetToolTip(wxGetTranslation(
        "This is the anchor position of the text\nRight aligned text will be right of this pixel position."));
    wxStaticText* vertical_label = text_label(page, "Offset Vertical");
    vertical_label->SetToolTip(wxGetTranslation(text_anchor_tooltip));
    wxStaticText* horizontal_label = text_label(page, "Offset Horizontal");
    horizontal_label->SetToolTip(wxGetTranslation(text_anchor_tooltip));
    grid->Add(vertical_alignment_);
    grid->Add(text_labelled(vertical_label, vertical_offset_));
    grid->Add(horizontal_alignment_, 0, wxALIGN_CENTER);
    grid->Add(text_labelled(horizontal_label, horizontal_offset_));

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Preview and grid share the height 2 to 5, so of 700 pixels the preview gets about 200. Its
    // minimum size keeps it visible when the dialog is small.
    column->Add(text_preview_, 2, wxALL | wxEXPAND, text_border);
    column->Add(grid, 5, wxALL | wxEXPAND, text_border);
    page->SetSizer(column);
    return page;
}

// Builds the page with the resolution field opening at 1, the lowest value allowed, so 0 DPI
// cannot be entered. The value is neither loaded nor stored here.
wxWindow* kvn_dialogmedia::build_pdf_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    pdf_resolution_ = text_spin(page, wxID_ANY, 1, 600);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(text_label(page, "Rendering resolution in DPI (p)"), 0, wxALL | wxALIGN_CENTER_VERTICAL, text_border);
    row->Add(pdf_resolution_, 0, wxALL | wxALIGN_CENTER_VERTICAL, text_border);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(new wxButton(page, open_pdf_cache_id, wxGetTranslation("Open PDF Cache Directory")), 0, wxALL,
                text_border);
    page->SetSizer(column);
    return page;
}

// Refresh marks the preview for repainting and returns; the drawing follows with the next paint
// event. The callers write config_ first, so the new value is in place by then.
void kvn_dialogmedia::refresh_text_preview() { text_preview_->Refresh(true); }

// Font and text colour come back from one chooser, so both are stored. The colour is the same
// setting that OnFontColour changes. An empty answer leaves both settings and the preview as they
// were.
void kvn_dialogmedia::OnFont(wxCommandEvent&) {
    const wxFont font = kvn_cachedtext::default_font(config_);
    const wxColour colour = kvn_cachedtext::get_default_foreground(config_);
    const std::optional<kvn_font_choice> chosen = choosers_.choose_font(this, font, colour);
    if (!chosen) return;
    kvn_cachedtext::set_default_foreground(config_, chosen->colour);
    // The font is kept as wx's native description string. Its format depends on the platform, so a
    // value written on one system may not describe a font on another.
    kvn_cachedtext::set_default_font(config_, chosen->font.GetNativeFontInfoDesc());
    refresh_text_preview();
}

// Shared path of the three colour buttons: get supplies the colour the chooser starts from, set
// stores the answer. Both must concern the same setting, otherwise the user would start from one
// colour and overwrite another. An empty answer changes nothing.
void kvn_dialogmedia::choose_colour(wxColour (*get)(kvn_config&), void (*set)(kvn_config&, const wxColour&)) {
    const std::optional<wxColour> chosen = choosers_.choose_colour(this, get(config_));
    if (!chosen) return;
    set(config_, *chosen);
    refresh_text_preview();
}

void kvn_dialogmedia::OnBackgroundColour(wxCommandEvent&) {
    choose_colour(&kvn_cachedtext::get_default_background, &kvn_cachedtext::set_default_background);
}

void kvn_dialogmedia::OnFontColour(wxCommandEvent&) {
    choose_colour(&kvn_cachedtext::get_default_foreground, &kvn_cachedtext::set_default_foreground);
}

void kvn_dialogmedia::OnOutlineColour(wxCommandEvent&) {
    choose_colour(&kvn_cachedtext::get_default_outline, &kvn_cachedtext::set_default_outline);
}

// Stores the index in the order of horizontal_items: 0 is left, 1 center, 2 right.
void kvn_dialogmedia::OnHorizontalAlignment(wxCommandEvent&) {
    config_.set(kvn_settings::media_text_text_halignment, horizontal_alignment_->GetSelection());
    refresh_text_preview();
}

// Stores the index in the order of vertical_items: 0 is top, 1 bottom, 2 center.
void kvn_dialogmedia::OnVerticalAlignment(wxCommandEvent&) {
    config_.set(kvn_settings::media_text_text_valignment, vertical_alignment_->GetSelection());
    refresh_text_preview();
}

// The spin control limits the value to -4096..4096, so a negative anchor is a normal setting.
void kvn_dialogmedia::OnVerticalOffset(wxSpinEvent&) {
    config_.set(kvn_settings::media_text_text_anchorv, vertical_offset_->GetValue());
    refresh_text_preview();
}

void kvn_dialogmedia::OnHorizontalOffset(wxSpinEvent&) {
    config_.set(kvn_settings::media_text_text_anchorh, horizontal_offset_->GetValue());
    refresh_text_preview();
}

void kvn_dialogmedia::OnOutlineWidth(wxSpinEvent&) {
    config_.set(kvn_settings::media_text_outline_width, outline_width_->GetValue());
    refresh_text_preview();
}

// The folder comes from the PDF media class and does not depend on the fields of this page. A
// failure to open it is reported with the path and has no further effect on the dialog.
void kvn_dialogmedia::OnOpenPdfCache(wxCommandEvent&) {
    const wxString folder = kvn_mediaclasspdf::get_cache_folder();
    if (!open_folder_in_explorer(folder)) KVN_ERROR("S044: Cannot open the folder " + folder);
}
