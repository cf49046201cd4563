// Shows a text as an ImGui text item, for the panels that mix ImGui items
// with overlay-text labels. Draws nothing into GL itself: ImGui's renderer
// draws the item with the rest of the frame.
#pragma once
#include <wx/string.h>

// The text in the system's code page (UTF-8 here, which is what ImGui
// reads), shown with the format "%s" so that '%' in the text is shown as is.
// Needs a current ImGui context inside a frame (between NewFrame and Render).
void gltext_print(const wxString& text);
