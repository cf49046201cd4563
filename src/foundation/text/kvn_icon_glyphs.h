// The icons that single-character buttons show, as code points of the icon
// font (get_icon_font_path). ImGui draws them from the icon font merged into
// its fonts; the overlay text draws them from glyphs baked into its atlases
// (kvn_gltext_icons.h).
#pragma once
#include <array>

namespace kvn_icon_glyph {
inline constexpr char32_t bolt = 0xF0E7;
inline constexpr char32_t plus = 0xF067;
inline constexpr char32_t circular_arrow = 0xF01E;
inline constexpr char32_t window_minimize = 0xF2D1;
inline constexpr char32_t cross = 0xF00D;
inline constexpr char32_t minus = 0xF068;
// Drawn by ImGui only (the clip card's "-" and "+").
inline constexpr char32_t minus_square = 0xF146;
inline constexpr char32_t plus_square = 0xF0FE;
// Drawn by ImGui only (the Preload tab's filters and the partial copy list).
inline constexpr char32_t filter = 0xF0B0;
inline constexpr char32_t toggle_off = 0xF204;
inline constexpr char32_t toggle_on = 0xF205;

inline constexpr std::array<char32_t, 6> all = {bolt, plus, circular_arrow, window_minimize, cross, minus};
}  // namespace kvn_icon_glyph
