// kvn_dialog_video_compression: the dialog "Video Compression" that asks
// which compression a recording is written with: "Full Frames
// (Uncompressed)", "Motion JPEG" or "FFV1 (lossless)", with OK and Cancel.
// The caller sets the choice shown first, shows it modally and reads the
// choice afterwards.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

#include "media/avi/avi_compression_chooser.h"

class wxRadioBox;

class kvn_dialog_video_compression : public wxDialog {
public:
    explicit kvn_dialog_video_compression(wxWindow* parent);

    void set_codec(avi_codec codec);
    avi_codec codec() const;
    wxRadioBox* choices() const { return choices_; }

private:
    wxRadioBox* choices_ = nullptr;
};
