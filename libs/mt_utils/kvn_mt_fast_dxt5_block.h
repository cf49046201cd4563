// Fast DXT5 (BC3) block encoder. Colour: the bounding box's corners on the
// diagonal that follows the pixels, indices by projection onto that line,
// one least-squares fit of the end points and a second projection. Alpha:
// the slightly inset alpha range and the eight-value palette. No search and
// no principal axis: faster than a fitting encoder at a similar error on
// ordinary pictures.
#pragma once

namespace kvn_mt {

// 16 RGBA pixels (64 bytes, row by row) into one 16-byte BC3 block.
void compress_fast_dxt5_block(const unsigned char* rgba, unsigned char* block);

}  // namespace kvn_mt
