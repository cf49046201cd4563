// Skin pictures read straight from their files: decoded with FreeImage and
// uploaded into a texture of the texture pool kept by its owner (usage
// tag 2).
//
// Threads: GUI thread, with the shared GL context current (decoding alone
// runs anywhere).
#pragma once
#include <GL/glew.h>
#include <wx/string.h>

struct FIBITMAP;

// The file decoded and converted to 32 bits per pixel (BGRA, bottom row
// first), or null. The caller unloads it.
FIBITMAP* decode_skin_picture(const wxString& path);

// The decoded picture in a new pooled RGBA8 texture with linear filtering;
// 0 when the picture has no pixels.
GLuint upload_skin_picture(FIBITMAP* bitmap);
