// Dome correction maps made for a test: square 32-bit PNG maps whose texel
// (x, y) (GL rows, y up) a function gives, and the warp codes of output
// positions.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "support/kvn_test_pixels.h"

namespace kvn_test {

// The 16-bit warp code of a position in output units (0 the left or top
// edge, 1 the right or bottom edge).
inline int dome_code(double position) { return static_cast<int>(std::lround((position + 0.5) * 32640.0)); }

inline rgba dome_warp_texel(int u_code, int v_code) {
    return {static_cast<unsigned char>(u_code >> 8), static_cast<unsigned char>(u_code & 255),
            static_cast<unsigned char>(v_code >> 8), static_cast<unsigned char>(v_code & 255)};
}

inline void write_dome_map(const std::filesystem::path& folder, const char* name, int side,
                           const std::function<rgba(int, int)>& texel) {
    kvn_domeprojection_maps::bitmap_ptr bitmap(FreeImage_Allocate(side, side, 32));
    for (int y = 0; y < side; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);  // scan line 0 is the bottom row
        for (int x = 0; x < side; ++x) {
            const rgba value = texel(x, y);
            line[x * 4 + FI_RGBA_RED] = value[0];
            line[x * 4 + FI_RGBA_GREEN] = value[1];
            line[x * 4 + FI_RGBA_BLUE] = value[2];
            line[x * 4 + FI_RGBA_ALPHA] = value[3];
        }
    }
    wxString error;
    ASSERT_TRUE(kvn_domeprojection_maps::save(folder, name, bitmap.get(), error)) << error;
}

// Warp, blend and black-level maps of a side: the warp mirrors left and
// right, blend white, black level black.
inline void write_mirror_maps(const std::filesystem::path& folder, int side) {
    write_dome_map(folder, "warpmap.png", side, [side](int x, int y) {
        const double u = 1.0 - (x + 0.5) / side;
        const double v = (side - y - 0.5) / side;  // from the top
        return dome_warp_texel(dome_code(u), dome_code(v));
    });
    write_dome_map(folder, "blendmap.png", side, [](int, int) { return rgba{255, 255, 255, 255}; });
    write_dome_map(folder, "blackadjustmap.png", side, [](int, int) { return rgba{0, 0, 0, 0}; });
}

}  // namespace kvn_test
