/*
 * Decodes a picture file into a 32-bit bitmap and copies such a bitmap into a pooled texture. The
 * upload only reads the bitmap, so the caller still has to unload it afterwards.
 */
#include "widgets/skin/kvn_skin_picture.h"

#include "foundation/files/kvn_freeimage.h"
#include "foundation/gldraw/kvn_texture_pool.h"

namespace {
constexpr int skin_picture_texture_usage = 2;
}

FIBITMAP* decode_skin_picture(const wxString& path) {
    const wxScopedCharBuffer name = path.fn_str();
    // FreeImage judges the format by the file's leading bytes, not by its extension.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.data(), 0);
    if (format == FIF_UNKNOWN) return nullptr;
    FIBITMAP* decoded = FreeImage_Load(format, name.data(), 0);
    if (decoded == nullptr) return nullptr;
    // The conversion makes a new bitmap, so the first one is unloaded even if the conversion fails
    // and null is returned.
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(decoded);
    FreeImage_Unload(decoded);
    return converted;
}

GLuint upload_skin_picture(FIBITMAP* bitmap) {
    const BYTE* pixels = bitmap != nullptr ? FreeImage_GetBits(bitmap) : nullptr;
    if (pixels == nullptr) return 0;
    const auto width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const auto height = static_cast<int>(FreeImage_GetHeight(bitmap));
    const GLuint texture =
        acquire_pooled_texture(width, height, skin_picture_texture_usage, pooled_texture_uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are width times 4 bytes, so an alignment of 4 adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // GL's default minifying filter needs mipmaps, and only level 0 is filled here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}
