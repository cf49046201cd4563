// The look of the program's ImGui panels: the dark style with the
// program's sizes, borders and greys, scaled by the DPI scale.
//
// Called by imgui_init; GUI thread only, with an ImGui context current.
#pragma once

// Sets the current context's style (from the library's dark default) and
// its mouse drag threshold (3 pixels times dpi_scale).
void imgui_set_style(float dpi_scale);
