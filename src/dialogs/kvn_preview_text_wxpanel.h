// kvn_preview_text_wxpanel: the preview of the media settings dialog's page
// "Supertitle Text". At each paint it reads the text defaults afresh and
// draws the sample text "<face> <size>pt", rendered as the text media
// render it, at the stored alignment moved by the stored offsets. It keeps
// no data of its own.
//
// GUI thread only.
#pragma once
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>

class kvn_config;
class wxDC;

class kvn_preview_text_wxpanel : public wxPanel {
public:
    kvn_preview_text_wxpanel(wxWindow* parent, kvn_config& config, wxWindowID id);

    // The sample text of font: its face name, a blank, its point size and
    // "pt".
    static wxString sample_text(const wxFont& font);
    // Where a bitmap of bitmap's size is drawn in a panel of panel's size:
    // horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 bottom,
    // 2 centre; any other value the left or top edge; then moved by offset.
    // Halves are truncated toward zero; the point may lie outside the panel.
    static wxPoint sample_position(const wxSize& panel, const wxSize& bitmap, int horizontal, int vertical,
                                   const wxPoint& offset);

    void OnPaint(wxPaintEvent& event);
    // What a paint draws, into dc over an area of panel's size.
    void draw(wxDC& dc, const wxSize& panel);

private:
    kvn_config& config_;

    wxDECLARE_EVENT_TABLE();
};
