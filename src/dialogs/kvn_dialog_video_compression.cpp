/*
 * Maps avi_codec values to radio box positions and back through one table. The labels added in the
 * constructor must therefore stay in the order of video_compression_order, and the literal 3 in
 * both loops and checks must match its length.
 */
#include "dialogs/kvn_dialog_video_compression.h"

#include <wx/arrstr.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

namespace {

// Radio box order.
constexpr avi_codec video_compression_order[] = {avi_codec::uncompressed, avi_codec::motion_jpeg, avi_codec::ffv1};

}  // namespace

kvn_dialog_video_compression::kvn_dialog_video_compression(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Video Compression") {
    wxArrayString labels;
    labels.Add("Full Frames (Uncompressed)");
    labels.Add("Motion JPEG");
    labels.Add("FFV1 (lossless)");
    choices_ =
        new wxRadioBox(this, wxID_ANY, "Compressor:", wxDefaultPosition, wxDefaultSize, labels, 1, wxRA_SPECIFY_COLS);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(choices_, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_CANCEL);
    Centre();
}

void kvn_dialog_video_compression::set_codec(avi_codec codec) {
    // A codec that is not in the table matches no entry and leaves the selection unchanged.
    for (int i = 0; i < 3; ++i)
        if (video_compression_order[i] == codec) choices_->SetSelection(i);
}

avi_codec kvn_dialog_video_compression::codec() const {
    const int chosen = choices_->GetSelection();
    // Without a selection GetSelection gives wxNOT_FOUND (-1), which must not index the table.
    return chosen >= 0 && chosen < 3 ? video_compression_order[chosen] : avi_codec::uncompressed;
}
