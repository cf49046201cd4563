/*
 * Holds a single pop-up request between the call that makes it and the point in the frame where
 * ImGui can open it.
 */
#include "imgui/items/kvn_imgui_popup_request.h"

#include <string>

#include <imgui.h>

#include "imgui/backend/kvn_imgui_core.h"

namespace {

// The requested name and its pending copy; an empty copy means nothing is
// pending.
struct popup_request {
    std::string name;
    std::string pending;
};

popup_request& request() {
    static popup_request the_request;
    return the_request;
}

}  // namespace

void imgui_request_popup(const std::string& name) {
    popup_request& r = request();
    // A newer request replaces one still waiting. The name outlives the pending copy, so it can
    // still be read after the pop-up is opened.
    r.name = name;
    r.pending = name;
}

void imgui_open_requested_popup() {
    popup_request& r = request();
    if (r.pending.empty()) return;
    r.pending.clear();
    ImGui::OpenPopup(r.name.c_str());
}

bool imgui_popup_request_pending() { return !request().pending.empty(); }

const std::string& imgui_requested_popup_name() { return request().name; }
