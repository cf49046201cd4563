/*
 * Moves mask pixels to and from picture files through FreeImage, one row at a time. Both
 * directions report the reason for a failure and return false. Export takes the mask as it is.
 * Import fits the picture to the mask's present size, so the mask has to be sized beforehand, and
 * it checks everything before writing the first pixel. It records no undo state itself;
 * kvn_bitmask::load_file does that after a success.
 */
#include "keystone/elements/kvn_bitmask_image.h"

#include <cstring>
#include <vector>

#include "foundation/files/kvn_freeimage.h"
#include "foundation/report/kvn_report.h"
#include "keystone/elements/kvn_bitmask.h"

namespace {

// One image of the library, unloaded at the end of the scope.
class bitmask_image_bitmap {
public:
    // Takes over the bitmap. Null is allowed, so a library call's result can be wrapped first and
    // tested afterwards.
    explicit bitmask_image_bitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~bitmask_image_bitmap() {
        if (bitmap_) FreeImage_Unload(bitmap_);
    }
    bitmask_image_bitmap(const bitmask_image_bitmap&) = delete;
    bitmask_image_bitmap& operator=(const bitmask_image_bitmap&) = delete;
    FIBITMAP* get() const { return bitmap_; }

private:
    FIBITMAP* bitmap_;
};

// The format of a file to read: from its content, else from its name.
FREE_IMAGE_FORMAT bitmask_image_read_format(const wxString& path) {
    // Held in a named buffer because both lookups use its pointer.
    const wxScopedCharBuffer name = path.fn_str();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.data(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(name.data());
    return format;
}

// The constant false lets callers report and leave in one statement.
bool bitmask_image_fail(const char* message, const wxString& path) {
    KVN_ERROR(wxString(message) + path);
    return false;
}

// Whether the picture's header tells a size the mask's texture can take.
bool bitmask_image_size_allowed(FREE_IMAGE_FORMAT format, const wxString& path) {
    // Loading without pixels lets an oversized picture be refused before memory is spent on
    // decoding it.
    const bitmask_image_bitmap header(FreeImage_Load(format, path.fn_str().data(), FIF_LOAD_NOPIXELS));
    if (!header.get()) return bitmask_image_fail("cannot open image format ", path);
    const std::int64_t width = FreeImage_GetWidth(header.get());
    const std::int64_t height = FreeImage_GetHeight(header.get());
    if (!kvn_bitmask::is_valid_size(width, height, kvn_bitmask::max_side())) {
        return bitmask_image_fail("image too large for the bitmask: ", path);
    }
    return true;
}

}  // namespace

bool bitmask_export_image(const kvn_bitmask& mask, const wxString& path) {
    const wxScopedCharBuffer name = path.fn_str();
    // The file name's extension alone picks the format to write.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.data());
    if (format == FIF_UNKNOWN) return bitmask_image_fail("unknown image format ", path);
    if (mask.byte_size() == 0) return bitmask_image_fail("the bitmask has no pixels to write: ", path);
    const bitmask_image_bitmap bitmap(FreeImage_Allocate(mask.width(), mask.height(), 32));
    if (!bitmap.get()) return bitmask_image_fail("cannot make the image for ", path);
    const std::size_t row_bytes = static_cast<std::size_t>(mask.width()) * 4u;
    for (std::int32_t row = 0; row < mask.height(); ++row) {
        std::memcpy(FreeImage_GetScanLine(bitmap.get(), row),
                    mask.pixels().data() + row_bytes * static_cast<std::size_t>(row), row_bytes);
    }
    if (!FreeImage_Save(format, bitmap.get(), name.data(), 0))
        return bitmask_image_fail("cannot save image format ", path);
    return true;
}

// The steps go from cheap to costly: format, mask size, header, then the full decode. Failure at
// any of them leaves the mask's pixels as they were.
bool bitmask_import_image(kvn_bitmask& mask, const wxString& path) {
    const FREE_IMAGE_FORMAT format = bitmask_image_read_format(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return bitmask_image_fail("unknown image format ", path);
    }
    if (mask.byte_size() == 0) return bitmask_image_fail("the bitmask has no pixels to read into: ", path);
    if (!bitmask_image_size_allowed(format, path)) return false;
    const bitmask_image_bitmap loaded(FreeImage_Load(format, path.fn_str().data(), 0));
    if (!loaded.get() || !FreeImage_HasPixels(loaded.get()))
        return bitmask_image_fail("cannot open image format ", path);
    const bitmask_image_bitmap converted(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!converted.get()) return bitmask_image_fail("cannot convert image format ", path);
    // The picture is stretched to the mask without keeping its proportions: 800 x 600 read into a
    // 1920 x 1080 mask fills all of it.
    const bitmask_image_bitmap scaled(FreeImage_Rescale(converted.get(), mask.width(), mask.height(), FILTER_BILINEAR));
    // The copy below relies on four bytes per pixel and exactly the mask's sides; a bitmap that
    // differed would be read past its end.
    if (!scaled.get() || !FreeImage_GetBits(scaled.get()) || FreeImage_GetBPP(scaled.get()) != 32 ||
        static_cast<std::int64_t>(FreeImage_GetWidth(scaled.get())) != mask.width() ||
        static_cast<std::int64_t>(FreeImage_GetHeight(scaled.get())) != mask.height()) {
        return bitmask_image_fail("cannot open image format ", path);
    }
    const std::size_t row_bytes = static_cast<std::size_t>(mask.width()) * 4u;
    for (std::int32_t row = 0; row < mask.height(); ++row) {
        std::memcpy(mask.pixels().data() + row_bytes * static_cast<std::size_t>(row),
                    FreeImage_GetScanLine(scaled.get(), row), row_bytes);
    }
    // Without this the new pixels would stay in main memory and the output would keep showing the
    // old mask.
    mask.upload_all();
    return true;
}
