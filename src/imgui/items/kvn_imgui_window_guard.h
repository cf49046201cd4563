// kvn_imgui_window_guard: an ImGui window drawn so that ImGui's window stack
// stays balanced also when its content throws: the background colour pushed
// when given, the window begun, the content drawn only when the begin
// answered true, then ImGui::End and the colour popped in every case; an
// exception goes on to the drawing boundary after them.
//
// GUI thread only, inside the ImGui frame.
#pragma once
#include <imgui.h>

#include <functional>
#include <optional>

// begin begins the window (ImGui::Begin or a dock layer's begin) and answers
// its result; ImGui::End follows it whatever it answered.
void imgui_draw_in_window(std::optional<ImVec4> background, const std::function<bool()>& begin,
                          const std::function<void()>& content);
