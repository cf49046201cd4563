/*
 * Maps each divider cursor to a wx stock cursor for the main frame. Each enum value returns from
 * its own case, so a new value needs a case here or it changes nothing.
 */
#include "imgui/docking/kvn_imgui_divider_cursor.h"

#include <wx/cursor.h>
#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_main_frame.h"

void kvn_imgui_show_divider_cursor_on_main_frame(kvn_divider_cursor cursor) {
    switch (cursor) {
        case kvn_divider_cursor::north_south: set_main_frame_cursor(wxCursor(wxCURSOR_SIZENS), false); return;
        case kvn_divider_cursor::west_east: set_main_frame_cursor(wxCursor(wxCURSOR_SIZEWE), false); return;
        case kvn_divider_cursor::standard: set_main_frame_cursor(*wxSTANDARD_CURSOR, false); return;
    }
}
