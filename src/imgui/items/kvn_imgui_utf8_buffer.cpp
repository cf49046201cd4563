/*
 * Clears the whole buffer before filling it, so no tail of a longer earlier text stays behind.
 */
#include "imgui/items/kvn_imgui_utf8_buffer.h"

#include "widgets/kvn_utf8_buffer.h"

char* to_utf8_buffer(kvn_imgui_text_buffer& destination, const wxString& text) {
    destination.fill('\0');
    fill_utf8_buffer(text, destination.size(), destination);
    return destination.data();
}
