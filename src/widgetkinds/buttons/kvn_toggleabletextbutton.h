// kvn_toggleabletextbutton: a labelled on/off switch, a text button and a
// choice in one, with one button part (both kinds see every event, so
// their hover and press flags would always agree) and one widget part, so
// one value and one target. Each event runs through the choice's handling
// and then the text button's; a release toggles the value, and the target
// hears of it once, from the text button's handling. While on, the frame shows
// only the red part of the current colour (dark red in ImGui). Kind
// kvn_widget_kind::choice; stored as a "Choice" element.
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgetkinds/kvn_choice.h"
#include "widgets/kvn_textbutton.h"

class kvn_toggleabletextbutton : public kvn_textbutton, public kvn_choice {
public:
    explicit kvn_toggleabletextbutton(const kvn_skin_element& element = kvn_skin_elements::choice);

    int get_type_id() const override { return kvn_choice::kind; }
    // The choice's handling with the target set aside (so the toggle is not
    // announced), then the text button's handling, which tells the target
    // the new value and the event kind. The widget part's own handling runs
    // in both, and so does the button's (a release offers the drop twice).
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The text button's drawing, its frame only red while on.
    void draw() override;
    using kvn_textbutton::draw_imgui;
    // The text button's ImGui item, dark red while on; a click toggles the
    // value. Returns the click.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
};
