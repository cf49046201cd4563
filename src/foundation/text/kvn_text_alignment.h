// How overlay text sits in its rectangle (gltext_aligned_offset,
// gltext_draw_cached, a text button's label). Any other number aligns left
// as left does.
#pragma once

namespace kvn_text_alignment {
inline constexpr int left = 0;
inline constexpr int centred = 1;
inline constexpr int right = 2;
}  // namespace kvn_text_alignment
