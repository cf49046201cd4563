/*
 * Picks between the two parents' symbols by the single toggle state they share through their
 * virtual base; a click flips it first, so the new symbol shows at once.
 */
#include "widgetkinds/buttons/kvn_playpausebutton.h"

#include "widgetkinds/buttons/kvn_transport_symbols.h"

void kvn_playpausebutton::draw() {
    if (toggled) {
        draw_play_symbol();
    } else {
        draw_pause_symbol();
    }
}

bool kvn_playpausebutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    const bool clicked = draw_symbol_button_imgui(*this, label, size);
    if (clicked) flip_toggled();
    if (toggled) {
        paint_play_symbol();
    } else {
        paint_pause_symbol();
    }
    return clicked;
}
