// kvn_ffmpegdialog: asks which codec decodes a movie file: "Internal Codec"
// (identifier 5100, the affirmative one) or "External Codec" (5101, the
// cancel one, also the answer when the dialog is closed otherwise), with
// the box "Remember for this file". The caller titles it with the file's
// full name, shows it modally and reads the box afterwards.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxCheckBox;

class kvn_ffmpegdialog : public wxDialog {
public:
    static constexpr int internal_codec_id = 5100;
    static constexpr int external_codec_id = 5101;

    kvn_ffmpegdialog(wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);

    wxCheckBox* remember_box() const { return remember_; }

private:
    wxCheckBox* remember_ = nullptr;
};
