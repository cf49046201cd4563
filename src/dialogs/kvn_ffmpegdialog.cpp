/*
 * Builds a modal question with two buttons and leaves closing to wxDialog's standard handling. The
 * answer is the identifier the dialog ends with; the check box is separate state that the caller
 * reads while the dialog object still exists.
 */
#include "dialogs/kvn_ffmpegdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/report/kvn_translation.h"

namespace {
constexpr int ffmpeg_dialog_border_px = 10;
}  // namespace

kvn_ffmpegdialog::kvn_ffmpegdialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    // The buttons have no handlers of their own: wxDialog ends the modal loop for its standard OK
    // and Cancel identifiers, so these constants must stay equal to them.
    static_assert(internal_codec_id == wxID_OK && external_codec_id == wxID_CANCEL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto add_text = [&](const char* text) {
        column->Add(new wxStaticText(this, wxID_ANY, translate(text)), 0, wxALL | wxEXPAND, ffmpeg_dialog_border_px);
    };
    add_text("Choose Internal vs. External Codec");
    add_text("External Codec:\n  - No capture process\n  - Audio\n");
    add_text(
        "Internal Codec:\n  - Full Performance\n  - Full Speed Control incl. Slomo\n  - Capture process needed\n"
        "  - No Audio\n");
    add_text("In Doubt, Choose 'External'");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* external = new wxButton(this, external_codec_id, translate("External Codec"));
    auto* internal = new wxButton(this, internal_codec_id, translate("Internal Codec"));
    buttons->Add(external, 0, wxALL, ffmpeg_dialog_border_px);
    buttons->Add(internal, 0, wxALL, ffmpeg_dialog_border_px);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);

    remember_ = new wxCheckBox(this, wxID_ANY, translate("Remember for this file"));
    column->Add(remember_, 0, wxALL, ffmpeg_dialog_border_px);
    SetSizerAndFit(column);

    SetAffirmativeId(internal_codec_id);
    SetEscapeId(external_codec_id);
    // Enter picks the external codec although the internal one is the affirmative answer, so both
    // Enter and Escape lead to the choice recommended in doubt.
    external->SetDefault();
}
