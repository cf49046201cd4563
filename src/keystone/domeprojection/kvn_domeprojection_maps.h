// kvn_domeprojection_maps: the files of the dome correction. A calibration
// folder holds per projector k (from 0) a warp map "warpmap_k", a blend map
// "blending_k" and a black-level map "blackLevelAdjust_k", each ".png" or,
// when that file does not exist, ".bmp". The wizard composes each kind into
// one image, tiles placed as the projector layout says (projector n's tile
// at its cell, unchanged), and stores the three composites as
// "warpmap.png", "blendmap.png" and "blackadjustmap.png" in the
// "domeprojection" folder of the user data folder (made private, 0700).
// A composite is written beside its file and renamed over it, so a failed
// kind keeps the file it had.
//
// GUI thread (the wizard); no GL here.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/string.h>

#include "foundation/files/kvn_freeimage.h"

class kvn_domeprojection_maps {
public:
    struct bitmap_deleter {
        void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
    };
    using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

    struct map_kind {
        const char* prefix;  // per-projector file names
        const char* output;  // composite file name
        const char* label;   // named in messages
    };
    static constexpr std::array<map_kind, 3> kinds{{{"warpmap_", "warpmap.png", "warp map"},
                                                    {"blending_", "blendmap.png", "blend map"},
                                                    {"blackLevelAdjust_", "blackadjustmap.png", "black level map"}}};

    // The text of layout cell (row, column); empty for an empty cell.
    using cell_text = std::function<wxString(int row, int column)>;

    // user_data_folder()/domeprojection.
    static std::filesystem::path output_folder();
    // How many "warpmap_k.png" exist for k = 0, 1, ... without a hole.
    static int count_warp_maps(const std::filesystem::path& folder);
    // prefix + index + ".png", or ".bmp" when the ".png" does not exist.
    static std::filesystem::path projector_map(const std::filesystem::path& folder, const std::string& prefix,
                                               long index);
    // The size of "warpmap_0.png"; none when its format is not known from
    // its name or it cannot be read.
    static std::optional<std::pair<int, int>> tile_size(const std::filesystem::path& folder);

    // The composite of one kind: columns x rows tiles of the tile size.
    // Null with the reason in error: a cell empty or not a number, a map of
    // unknown format or unreadable, a tile larger than its place, or a
    // composite larger than max_side pixels on a side (counted in 64 bits).
    static bitmap_ptr collect(const std::filesystem::path& folder, const std::string& prefix, const cell_text& cells,
                              int columns, int rows, int tile_width, int tile_height, long long max_side,
                              wxString& error);
    // Writes the bitmap (as 32 bits) as PNG to folder/name through a file
    // beside it; false with the reason in error, the old file untouched.
    static bool save(const std::filesystem::path& folder, const std::string& name, FIBITMAP* bitmap, wxString& error);
    // A 32-bit copy of a readable image file whose format is known from its
    // name; null otherwise.
    static bitmap_ptr load_32(const std::filesystem::path& file);
};
