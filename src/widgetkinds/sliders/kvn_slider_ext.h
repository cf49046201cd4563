// kvn_slider_ext: a horizontal slider with a caption on its left and a
// number field (kvn_spinctrl, linked to the slider in number mode) on its
// right for exact entry; in ImGui a float slider over the value's range
// with a "Reset Value" context menu. Of its width the caption takes three
// eighths, the slider three eighths and the number field a quarter
// (set_x2). Owners chain the number fields of a column of extended sliders
// with link_spinctrl so that Tab walks through them.
//
// Kind number 2 (a slider); stored as the slider's "Slider" element. Needs
// a widget registry (the number field refers to the slider). GUI thread
// only.
#pragma once
#include <wx/string.h>

#include "widgetkinds/sliders/kvn_slider.h"
#include "widgetkinds/sliders/kvn_spinctrl.h"

class kvn_slider_ext : public kvn_slider {
public:
    kvn_slider_ext();

    // x is the whole width: caption and slider 0.375 x each, the number
    // field 0.25 x; the height becomes 1.
    void set_x2(float x) override;
    void set_y2(float y) override;
    // Caption, slider and number field together.
    float get_width() const override;
    // The caption box, the slider right of it and the number field right of
    // the slider (needs the label text renderer).
    void draw() override;
    // The ImGui float slider of the scaled value labelled caption + "##" +
    // label, with the "Reset Value" menu on a right click; a double click on
    // the active item resets too. True on a change.
    bool draw_imgui(const wxString& label);
    // Under the widget's name.
    bool draw_imgui() override;

    void set_caption(const wxString& text) { caption = text; }
    const wxString& get_caption() const { return caption; }
    // Tab from this slider's number field goes to the other's, Shift+Tab
    // from the other's comes back here; an empty reference changes nothing.
    void link_spinctrl(const kvn_wptr<kvn_slider_ext>& other);

    kvn_spinctrl& get_spin() { return spin; }
    const kvn_rect& get_caption_rect() const { return caption_rect; }

private:
    void draw_caption();

    kvn_spinctrl spin;
    kvn_rect caption_rect{0.0f, 0.0f, 7.5f, 1.0f};
    wxString caption;
};
