// The GL texture of the ImGui font atlas.
//
// Called by the ImGui frame begin and imgui_shutdown; GUI thread only, with
// the shared GL context current.
#pragma once

// Uploads the current context's atlas (built when it is not yet) as RGBA
// into a new 2D texture and makes it the atlas's texture; nothing when that
// texture exists already. The bound texture stays as it was.
void imgui_create_font_texture();
bool imgui_font_texture_exists();

// Deletes the texture and clears the atlas's texture; nothing when there is
// none.
void imgui_destroy_font_texture();
