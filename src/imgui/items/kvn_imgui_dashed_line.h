// A dashed line whose dashes run along it with ImGui's time (the cue grid).
// GUI thread, inside an ImGui frame.
#pragma once
#include <imgui.h>

// Dashes about 5 pixels long with equal gaps, moving four dash lengths a
// second from start towards end; nothing for a fully transparent colour or
// a line shorter than 5 pixels.
void kvn_imgui_draw_dashed_line(ImDrawList* draw_list, const ImVec2& start, const ImVec2& end, ImU32 colour,
                                float thickness);
