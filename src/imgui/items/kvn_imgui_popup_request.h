// The pending pop-up request of imgui_request_popup, carried out by
// imgui_render.
//
// GUI thread only.
#pragma once
#include <string>

// Opens the requested pop-up (ImGui's OpenPopup, no flags) when a request is
// pending and marks it done. Called inside an open ImGui frame, outside
// every window, so the pop-up's id is made in the fallback window's id
// context.
void imgui_open_requested_popup();

// A request is waiting for the next imgui_render.
bool imgui_popup_request_pending();

// The name of the last request (pending or carried out); empty before the
// first.
const std::string& imgui_requested_popup_name();
