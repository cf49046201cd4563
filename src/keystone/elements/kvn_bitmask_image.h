// The keystone mask as an image file (PNG, or any format the image library
// knows from the file name): written as a 32-bit picture whose bytes are
// exactly the mask's (B, G, R, A, rows from the bottom up), read back
// converted to 32 bits and scaled bilinearly to the mask's size, all four
// bytes of every pixel taken (an alpha channel lands in byte 3).
//
// Every failure is reported (KVN_ERROR) and answered false, the mask left
// as it was: a name of no known format ("unknown image format "), a file
// that cannot be read ("cannot open image format "), a picture wider or
// taller than a rectangle texture may be (refused from its header, before
// its pixels are read), a failed conversion or save.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_bitmask;

// Writes the mask's pixels to path; the save's result.
bool bitmask_export_image(const kvn_bitmask& mask, const wxString& path);
// Reads path into the mask (uploaded; no undo state is recorded here).
bool bitmask_import_image(kvn_bitmask& mask, const wxString& path);
