// The overlay text's font atlases: for each integer size the UI font baked
// into one 2048 x 1024 alpha texture with its 256 glyph records, and the
// icons of the overlay code page (kvn_gltext_icons.h) from the icon font in
// a strip at the bottom of the atlas, their records in place of those of
// their bytes. The atlases are process-wide, shared by every renderer.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include "foundation/text/kvn_gltext_quads.h"

// Bakes the UI font at size (pixel height) and uploads its atlas; an
// earlier atlas of the size is replaced and deleted. A missing font file
// reports "I001: Exe path error, cannot open resources"; only the first
// 1 MiB of a font file is read. Glyphs that do not fit the atlas keep zero
// records and so draw nothing. A missing icon font is noted once ("I001:
// Cannot open font file" and its path); the icons then keep zero records.
void gltext_bake_atlas(int size);

// True once any atlas has been baked; drawing does nothing before.
bool gltext_is_ready();

// The atlas texture of size, 0 when none is baked.
GLuint gltext_atlas_texture(int size);
// The glyph records of size, null when none were baked.
const gltext_glyph_table* gltext_glyphs(int size);

// Deletes every atlas texture. The glyph records and the ready flag stay.
void gltext_release_atlases();

// Forgets the glyph records and the ready flag, as before the first bake.
// For tests; the textures must have been released before (else throws
// std::logic_error).
void gltext_reset_atlases();
