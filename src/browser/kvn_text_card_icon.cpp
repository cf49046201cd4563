/*
 * Loads a picture file into plain RGBA bytes that no longer depend on FreeImage. load checks the
 * format, the pixels and the size in turn, each failure going through refuse, which logs the
 * reason and returns an empty icon. The constructor checks the size and byte count again, so an
 * icon is either complete or empty.
 */
#include "browser/kvn_text_card_icon.h"

#include <utility>

#include <wx/string.h>
// FreeImage after the toolkit: its header defines names the toolkit tests.
#include <FreeImage.h>

#include "foundation/report/kvn_report.h"

namespace {

// A FreeImage bitmap that is unloaded when it goes.
struct icon_bitmap {
    // Owned by this object, and may be null after a failed load or conversion.
    FIBITMAP* bitmap = nullptr;
    explicit icon_bitmap(FIBITMAP* b) : bitmap(b) {}
    ~icon_bitmap() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
    // A copy would unload the same bitmap twice.
    icon_bitmap(const icon_bitmap&) = delete;
    icon_bitmap& operator=(const icon_bitmap&) = delete;
};

kvn_text_card_icon refuse(const std::string& path, const std::string& reason) {
    KVN_INFO("Text cards: the icon " + path + " is not drawn: " + reason);
    return {};
}

}  // namespace

kvn_text_card_icon::kvn_text_card_icon(unsigned width, unsigned height, std::vector<std::uint8_t> rgba) {
    // The sides are limited before the product is formed, so it is at most 256 * 256 * 4 = 262144
    // bytes.
    if (width == 0 || height == 0 || width > most_side || height > most_side ||
        rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

kvn_text_card_icon kvn_text_card_icon::load(const std::string& path) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) return refuse(path, "missing or not a picture");
    const icon_bitmap loaded{FreeImage_Load(format, path.c_str(), 0)};
    if (loaded.bitmap == nullptr || !FreeImage_HasPixels(loaded.bitmap)) return refuse(path, "unreadable");
    const unsigned width = FreeImage_GetWidth(loaded.bitmap);
    const unsigned height = FreeImage_GetHeight(loaded.bitmap);
    // Tested before the conversion, so an oversized picture is not copied a second time.
    if (width == 0 || height == 0 || width > most_side || height > most_side)
        return refuse(path, "its size is not 1 to 256 pixels a side");
    // The conversion returns a new bitmap, so both holders unload their own. It gives every pixel
    // four bytes, which the x * 4 below relies on.
    const icon_bitmap converted{FreeImage_ConvertTo32Bits(loaded.bitmap)};
    if (converted.bitmap == nullptr) return refuse(path, "its pixels cannot be converted");
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first.
        const BYTE* line = FreeImage_GetScanLine(converted.bitmap, static_cast<int>(height - 1 - y));
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // The byte order inside a FreeImage pixel depends on the platform; the FI_RGBA
            // constants give the right offsets.
            out[0] = line[x * 4 + FI_RGBA_RED];
            out[1] = line[x * 4 + FI_RGBA_GREEN];
            out[2] = line[x * 4 + FI_RGBA_BLUE];
            out[3] = line[x * 4 + FI_RGBA_ALPHA];
        }
    }
    return {width, height, std::move(rgba)};
}
