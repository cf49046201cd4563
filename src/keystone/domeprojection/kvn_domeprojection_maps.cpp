/*
 * Merges the image files of the single projectors into one 32-bit composite arranged like the
 * layout grid, and stores it as a PNG. The size of the first warp map can serve as the tile size
 * for collect, which looks up each cell's number, loads the matching file and pastes it at the
 * cell's place. Failures come back as a null or empty result or as false; collect and save also
 * fill in an error text.
 */
#include "keystone/domeprojection/kvn_domeprojection_maps.h"

#include <system_error>

#include "platform/kvn_user_folders.h"

namespace {

bool dome_maps_exists(const std::filesystem::path& file) {
    std::error_code ignored;
    // The error_code overload makes a path that can't be examined count as missing instead of
    // throwing.
    return std::filesystem::is_regular_file(file, ignored);
}

// The cell's text as a projector number; none unless a whole decimal integer.
std::optional<long> dome_maps_cell_number(const wxString& text) {
    long number = 0;
    // Base 10 is given explicitly so that the leading zero of 08 isn't read as octal. ToLong also
    // fails on trailing characters.
    if (text.empty() || !text.ToLong(&number, 10)) return std::nullopt;
    return number;
}

}  // namespace

// Only names the folder; save creates the folder it is given.
std::filesystem::path kvn_domeprojection_maps::output_folder() {
    return kvn_user_folders::user_data_folder() / "domeprojection";
}

// Stops at the first missing number, so with maps 0, 1 and 3 present the count is 2.
int kvn_domeprojection_maps::count_warp_maps(const std::filesystem::path& folder) {
    int count = 0;
    while (dome_maps_exists(folder / ("warpmap_" + std::to_string(count) + ".png"))) ++count;
    return count;
}

// The png wins when both files exist. The bmp path is returned unchecked, and load_32 then yields
// null if that file is missing too.
std::filesystem::path kvn_domeprojection_maps::projector_map(const std::filesystem::path& folder,
                                                             const std::string& prefix, long index) {
    const std::filesystem::path png = folder / (prefix + std::to_string(index) + ".png");
    if (dome_maps_exists(png)) return png;
    return folder / (prefix + std::to_string(index) + ".bmp");
}

kvn_domeprojection_maps::bitmap_ptr kvn_domeprojection_maps::load_32(const std::filesystem::path& file) {
    // The format follows from the file's extension, not from its contents.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
    if (format == FIF_UNKNOWN || !dome_maps_exists(file)) return nullptr;
    bitmap_ptr loaded(FreeImage_Load(format, file.c_str(), 0));
    if (!loaded) return nullptr;
    if (FreeImage_GetBPP(loaded.get()) == 32) return loaded;
    // The conversion makes a new bitmap, and a failed one yields null, so callers need just one
    // null check.
    return bitmap_ptr(FreeImage_ConvertTo32Bits(loaded.get()));
}

std::optional<std::pair<int, int>> kvn_domeprojection_maps::tile_size(const std::filesystem::path& folder) {
    const bitmap_ptr first = load_32(folder / "warpmap_0.png");
    if (!first) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(FreeImage_GetWidth(first.get())),
                               static_cast<int>(FreeImage_GetHeight(first.get()))};
}

kvn_domeprojection_maps::bitmap_ptr kvn_domeprojection_maps::collect(const std::filesystem::path& folder,
                                                                     const std::string& prefix, const cell_text& cells,
                                                                     int columns, int rows, int tile_width,
                                                                     int tile_height, long long max_side,
                                                                     wxString& error) {
    // Multiplied as long long so that the limit check sees the true size. max_side itself must fit
    // an int, because the sizes are narrowed for the allocation.
    const long long width = static_cast<long long>(columns) * tile_width;
    const long long height = static_cast<long long>(rows) * tile_height;
    if (columns < 1 || rows < 1 || tile_width < 1 || tile_height < 1) {
        error = "the layout or the tile size is empty";
        return nullptr;
    }
    if (width > max_side || height > max_side) {
        error = wxString::Format("the composite of %lld x %lld pixels exceeds %lld pixels on a side", width, height,
                                 max_side);
        return nullptr;
    }
    bitmap_ptr composite(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32));
    if (!composite) {
        error = "no memory for the composite";
        return nullptr;
    }
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            // Each cell inside columns x rows needs a number; a single blank one abandons the
            // composite.
            const std::optional<long> number = dome_maps_cell_number(cells(row, column));
            if (!number) {
                error = wxString::Format("layout cell (%d, %d) holds no projector number", row + 1, column + 1);
                return nullptr;
            }
            // Projector numbers start at 1 and file numbers at 0, so the cell 01 takes the file
            // ending in 0.
            const std::filesystem::path file = projector_map(folder, prefix, *number - 1);
            const bitmap_ptr tile = load_32(file);
            if (!tile) {
                error = "cannot read " + wxString(file.string());
                return nullptr;
            }
            // An alpha above 255 copies the pixels without blending. With tiles of 1920 x 1200,
            // the cell in row 1, column 2 lands at x 3840, y 1200.
            if (!FreeImage_Paste(composite.get(), tile.get(), column * tile_width, row * tile_height, 256)) {
                error = wxString(file.string()) + " is larger than its tile";
                return nullptr;
            }
        }
    }
    return composite;
}

bool kvn_domeprojection_maps::save(const std::filesystem::path& folder, const std::string& name, FIBITMAP* bitmap,
                                   wxString& error) {
    if (!bitmap) {
        error = "no composite";
        return false;
    }
    if (!kvn_user_folders::create_private(folder)) {
        error = "cannot create " + wxString(folder.string());
        return false;
    }
    // Owns the converted copy until the function ends, since bitmap is pointed at it below; the
    // caller's bitmap is left alone.
    bitmap_ptr converted;
    if (FreeImage_GetBPP(bitmap) != 32) {
        converted.reset(FreeImage_ConvertTo32Bits(bitmap));
        if (!converted) {
            error = "cannot convert the composite to 32 bits";
            return false;
        }
        bitmap = converted.get();
    }
    const std::filesystem::path target = folder / name;
    // Written under a second name in the same folder and renamed at the end, so a failed write
    // leaves an earlier target intact. PNG is named outright in the save call because the .part
    // extension says nothing about the format.
    const std::filesystem::path beside = folder / (name + ".part");
    if (!FreeImage_Save(FIF_PNG, bitmap, beside.c_str(), 0)) {
        std::error_code ignored;
        std::filesystem::remove(beside, ignored);
        error = "cannot write " + wxString(beside.string());
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(beside, target, renamed);
    if (renamed) {
        // The error code is reused only as a sink here; the failure is already established and
        // false is returned whatever the removal does.
        std::filesystem::remove(beside, renamed);
        error = "cannot replace " + wxString(target.string());
        return false;
    }
    return true;
}
