// kvn_toolkit_text_style_choosers: the toolkit's font and colour dialogs as
// the media settings dialog's choosers.
//
// GUI thread only.
#pragma once
#include "dialogs/kvn_text_style_choosers.h"

class kvn_toolkit_text_style_choosers : public kvn_text_style_choosers {
public:
    std::optional<kvn_font_choice> choose_font(wxWindow* parent, const wxFont& font, const wxColour& colour) override;
    std::optional<wxColour> choose_colour(wxWindow* parent, const wxColour& colour) override;
};
