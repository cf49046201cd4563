// kvn_text_style_choosers: the font and colour choosers that the media
// settings dialog asks with. The program uses the toolkit's choosers
// (kvn_toolkit_text_style_choosers); a test answers in their place.
//
// GUI thread only: every member blocks until the chooser is answered.
#pragma once
#include <optional>

#include <wx/colour.h>
#include <wx/font.h>

class wxWindow;

// A font chosen together with its colour.
struct kvn_font_choice {
    wxFont font;
    wxColour colour;
};

class kvn_text_style_choosers {
public:
    virtual ~kvn_text_style_choosers() = default;
    // The font chooser over parent, starting at font in colour; nothing when
    // it was cancelled.
    virtual std::optional<kvn_font_choice> choose_font(wxWindow* parent, const wxFont& font,
                                                       const wxColour& colour) = 0;
    // The colour chooser over parent with its own default title, starting
    // at colour; nothing when it was cancelled.
    virtual std::optional<wxColour> choose_colour(wxWindow* parent, const wxColour& colour) = 0;
};
