// Text lines of the program's panels: a plain text line, a tooltip and the
// "(?)" help marker. Texts are UTF-8 (a toolkit string's utf8_str() buffer
// converts to const char*); they are shown through "%s", so '%' shows as is.
//
// GUI thread only, inside an ImGui frame.
#pragma once

// An ImGui text line.
void kvn_imgui_text(const char* text);

// A tooltip; replaces any tooltip submitted earlier in the frame.
void kvn_imgui_tooltip(const char* text);

// "(?)" in the disabled text colour; while it is hovered, a tooltip with
// the text wrapped at the tooltip width, read once per process (at the
// first hover of any help marker) from /windows/imgui/ tooltip_width_px
// (default 300, a number truncated to whole pixels).
void kvn_imgui_help_marker(const char* text);
