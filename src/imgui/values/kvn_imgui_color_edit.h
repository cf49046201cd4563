// The label and colour editor of playlist cells and cue comments: an "Item
// Label" text field committed with Enter, a colour picker without alpha and
// a two-column palette of colour buttons right of the picker. A colour
// dragged onto a palette button replaces that palette colour.
//
// GUI thread only, inside an ImGui pop-up or window.
#pragma once
#include <array>
#include <cstddef>

#include <wx/string.h>

#include "foundation/math/kvn_color.h"

// True when the label was committed (Enter), a palette colour chosen, or a
// picker change finished (typed at once, dragged when the mouse is
// released) in this frame. Enter and a palette choice close the current
// pop-up.
bool kvn_imgui_color_edit(wxString& label, kvn_color& color, std::array<kvn_color, 12>& palette);
