/*
 * Sends each cursor request to one receiver: the installed sink if there is one, else the main
 * frame. The choice is made anew at each request, so replacing the sink takes effect from the next
 * one.
 */
#include "imgui/kvn_imgui_divider_cursor.h"

#include <utility>

#include <wx/cursor.h>
#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_main_frame.h"

namespace {

void set_divider_cursor_on_main_frame(kvn_divider_cursor cursor) {
    switch (cursor) {
        case kvn_divider_cursor::north_south: set_main_frame_cursor(wxCursor(wxCURSOR_SIZENS), false); return;
        case kvn_divider_cursor::west_east: set_main_frame_cursor(wxCursor(wxCURSOR_SIZEWE), false); return;
        case kvn_divider_cursor::standard: set_main_frame_cursor(*wxSTANDARD_CURSOR, false); return;
    }
}

// Returned by reference so that the setter can assign to it; it is created empty on first use, and
// empty selects the main frame.
std::function<void(kvn_divider_cursor)>& divider_cursor_sink() {
    static std::function<void(kvn_divider_cursor)> sink;
    return sink;
}

}  // namespace

void kvn_imgui_set_divider_cursor(kvn_divider_cursor cursor) {
    const auto& sink = divider_cursor_sink();
    if (sink) {
        sink(cursor);
    } else {
        set_divider_cursor_on_main_frame(cursor);
    }
}

void kvn_imgui_set_divider_cursor_sink(std::function<void(kvn_divider_cursor)> sink) {
    divider_cursor_sink() = std::move(sink);
}
