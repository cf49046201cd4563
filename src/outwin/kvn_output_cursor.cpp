/*
 * Paints the output cursor as an image with black masked out, then turns it into a cursor; a
 * picture that could not be allocated yields an invalid cursor.
 */
#include "outwin/kvn_output_cursor.h"

wxImage kvn_output_cursor_image(bool tiny_cursor) {
    wxImage picture(kvn_output_cursor_size, kvn_output_cursor_size, true);  // all black
    if (!picture.IsOk()) return picture;
    if (tiny_cursor) {
        picture.SetRGB(0, 0, 255, 255, 255);
        // Near-black rather than black, since pure black is the mask colour and would vanish.
        picture.SetRGB(0, 1, 10, 10, 10);
    }
    picture.SetMaskColour(0, 0, 0);
    picture.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    picture.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    return picture;
}

wxCursor kvn_make_output_cursor(bool tiny_cursor) {
    const wxImage picture = kvn_output_cursor_image(tiny_cursor);
    if (!picture.IsOk()) return wxCursor();
    return wxCursor(picture);
}
