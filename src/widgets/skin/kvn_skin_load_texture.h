// Further skin pictures (placeholders of media kinds, raster pictures of the
// keystone editor) as textures, through the global media cache.
//
// Threads: GUI thread, with the shared GL context current.
#pragma once
#include "foundation/gldraw/kvn_skin_texture.h"

// The picture ./skin/<part>/<part>/....png, the given parts in order (null
// parts skipped). Each path is opened once and kept for the rest of the run;
// later requests only fetch the texture. A part that is empty or holds "/",
// "\" or ".." is refused: it is reported and the record is all zeros, as it
// is when the picture cannot be opened. The cache opens it as an internal
// picture (never block-compressed). A picture still being decoded is
// waited for about 200 ms; then its placeholder is returned and nothing is
// kept, so a later request looks again.
kvn_skin_texture kvn_skin_load_texture(const char* part1, const char* part2 = nullptr, const char* part3 = nullptr,
                                       const char* part4 = nullptr, const char* part5 = nullptr,
                                       const char* part6 = nullptr, const char* part7 = nullptr,
                                       const char* part8 = nullptr);

// Forgets every kept record, as at the start of the run: the media cache
// that opened their pictures goes (also between tests).
void forget_skin_textures();
