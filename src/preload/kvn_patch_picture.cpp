// The patch's preview picture: a 256 x 256 texture from the pool, stored as
// a JPEG in the first Track's "PreviewPic" element. The read-back bytes
// (red, green, blue) go unchanged into a FreeImage bitmap, whose order is
// blue, green, red: red and blue are exchanged inside the stored JPEG, and
// the upload of the decoded bitmap as red, green, blue exchanges them back.
#include <tinyxml.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <wx/base64.h>

#include "foundation/files/kvn_freeimage.h"
#include "foundation/report/kvn_report.h"
#include "media/textures/kvn_texture_pool.h"
#include "preload/kvn_patch.h"

namespace {

// 256 * 256 * 3 = 196608 bytes. A row has 768 bytes, a multiple of 4, so the 4-byte GL alignment
// used below adds no padding.
constexpr int patch_picture_bytes = kvn_patch::picture_size * kvn_patch::picture_size * 3;

// Owns the bitmap and unloads it on every return path. Copying is deleted because two owners would
// unload the same bitmap twice.
struct patch_bitmap {
    FIBITMAP* bitmap = nullptr;
    explicit patch_bitmap(FIBITMAP* b) : bitmap(b) {}
    ~patch_bitmap() {
        if (bitmap) FreeImage_Unload(bitmap);
    }
    patch_bitmap(const patch_bitmap&) = delete;
    patch_bitmap& operator=(const patch_bitmap&) = delete;
};

// Closes the FreeImage stream only. A stream opened over a caller's buffer does not own those
// bytes, so the buffer has to be declared before this object and outlive it.
struct patch_image_memory {
    FIMEMORY* memory = nullptr;
    explicit patch_image_memory(FIMEMORY* m) : memory(m) {}
    ~patch_image_memory() {
        if (memory) FreeImage_CloseMemory(memory);
    }
    patch_image_memory(const patch_image_memory&) = delete;
    patch_image_memory& operator=(const patch_image_memory&) = delete;
};

// The picture's JPEG in Base64; empty when it cannot be made.
std::string patch_picture_jpeg_base64(const std::vector<unsigned char>& rgb) {
    // Expects exactly patch_picture_bytes bytes in rgb; the size is not checked.
    const int size = kvn_patch::picture_size;
    patch_bitmap bitmap(FreeImage_Allocate(size, size, 24));
    if (!bitmap.bitmap) return {};
    // FreeImage and OpenGL both store the bottom row first, so rows are copied in order without a
    // flip. Going through GetScanLine respects FreeImage's own row pitch.
    for (int y = 0; y < size; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap.bitmap, y), rgb.data() + static_cast<std::size_t>(y) * size * 3,
                    static_cast<std::size_t>(size) * 3);
    patch_image_memory memory(FreeImage_OpenMemory());
    if (!memory.memory || !FreeImage_SaveToMemory(FIF_JPEG, bitmap.bitmap, memory.memory, 0)) return {};
    BYTE* data = nullptr;
    DWORD length = 0;
    // The acquired pointer refers to the stream's own storage, so the Base64 text has to be made
    // before the stream closes at the end of the function.
    if (!FreeImage_AcquireMemory(memory.memory, &data, &length) || length == 0) return {};
    return std::string(wxBase64Encode(data, length).ToAscii());
}

// The bitmap at 256 x 256 and 24 bits per pixel; null when it cannot be
// converted.
FIBITMAP* patch_picture_normalised(FIBITMAP* decoded) {
    const int size = kvn_patch::picture_size;
    // A 24-bit picture is used directly, so rgb may be the same bitmap as decoded. That is why
    // only a converted one is unloaded below.
    FIBITMAP* rgb = FreeImage_GetBPP(decoded) == 24 ? decoded : FreeImage_ConvertTo24Bits(decoded);
    if (!rgb) return nullptr;
    // Rescale returns a new bitmap even when the size already fits, so the caller can own the
    // result and the decoded bitmap separately.
    FIBITMAP* scaled = FreeImage_Rescale(rgb, size, size, FILTER_BILINEAR);
    if (rgb != decoded) FreeImage_Unload(rgb);
    return scaled;
}

void patch_log_unreadable_picture() { KVN_INFO("LS003: Cannot load patch preview image. Possibly corrupted file."); }

}  // namespace

// The texture is acquired on first use, which needs a current GL context. A pooled texture may
// still hold another picture, hence the clearing.
GLuint kvn_patch::get_patch_preview_texture() {
    if (picture == 0) {
        picture = acquire_pooled_texture(picture_size, picture_size, kvn_texture_usage::kept,
                                         kvn_texture_kind::uncompressed, GL_RGBA8);
        clear_picture();
    }
    return picture;
}

void kvn_patch::clear_picture() {
    // All four channels are zero, alpha included. This uses picture directly, so the texture must
    // already exist.
    const std::vector<unsigned char> black(static_cast<std::size_t>(picture_size) * picture_size * 4, 0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture_size, picture_size, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Renders into the texture only; a "PreviewPic" already stored in the element is not touched.
void kvn_patch::update_preview(kvn_preview_size size, bool with_shading) {
    render_preview(get_patch_preview_texture(), size, with_shading);
}

void kvn_patch::add_preview_picture() {
    TiXmlElement* first_track = element->FirstChildElement("Track");
    // An existing picture is never replaced, so a patch that has one skips the GPU read-back on
    // every later save.
    if (!first_track || first_track->FirstChildElement("PreviewPic")) return;
    std::string encoded;
    // Running out of memory must not stop the patch from being stored: it ends as an empty string,
    // like a failed encoding, and the element goes without a picture.
    try {
        std::vector<unsigned char> rgb(patch_picture_bytes);
        glBindTexture(GL_TEXTURE_2D, get_patch_preview_texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Reads the bound texture and waits for the GPU. Asking for GL_RGB drops the alpha
        // channel.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        encoded = patch_picture_jpeg_base64(rgb);
    } catch (const std::bad_alloc&) {
        encoded.clear();
    }
    if (encoded.empty()) {
        KVN_INFO("Patch \"" + get_title() + "\": no memory for its preview picture, saved without it");
        return;
    }
    TiXmlElement preview("PreviewPic");
    preview.SetAttribute("data", encoded);
    // TinyXML inserts a copy, so the local element may go out of scope.
    first_track->InsertEndChild(preview);
}

void kvn_patch::load_preview_picture() {
    const TiXmlElement* first_track = element->FirstChildElement("Track");
    const TiXmlElement* preview = first_track ? first_track->FirstChildElement("PreviewPic") : nullptr;
    const char* data = preview ? preview->Attribute("data") : nullptr;
    // Having no picture is normal and is not logged. On this and every later early return the
    // texture keeps what it showed before.
    if (!data) return;
    const std::size_t length = std::strlen(data);
    // The size is an upper bound: four characters give three bytes, less any padding. The count
    // returned by the decoder is therefore used from here on. Strict mode also refuses white
    // space.
    std::vector<unsigned char> jpeg(wxBase64DecodedSize(length));
    const std::size_t decoded_size = wxBase64Decode(jpeg.data(), jpeg.size(), data, length, wxBase64DecodeMode_Strict);
    const GLuint texture = get_patch_preview_texture();
    if (decoded_size == wxCONV_FAILED || decoded_size == 0) {
        patch_log_unreadable_picture();
        return;
    }
    // The stream reads straight from jpeg without copying it, so the vector must stay unchanged
    // until decoding is done.
    patch_image_memory memory(FreeImage_OpenMemory(jpeg.data(), static_cast<DWORD>(decoded_size)));
    const FREE_IMAGE_FORMAT format = memory.memory ? FreeImage_GetFileTypeFromMemory(memory.memory, 0) : FIF_UNKNOWN;
    if (format == FIF_UNKNOWN) {
        patch_log_unreadable_picture();
        return;
    }
    patch_bitmap decoded(FreeImage_LoadFromMemory(format, memory.memory, 0));
    // The decoded and the normalised bitmap are separate and each has its own owner; both are
    // unloaded on return.
    patch_bitmap picture_bitmap(decoded.bitmap ? patch_picture_normalised(decoded.bitmap) : nullptr);
    if (!picture_bitmap.bitmap) {
        patch_log_unreadable_picture();
        return;
    }
    std::vector<unsigned char> rgb(patch_picture_bytes);
    // Packs the scan lines into one tight block, bottom row first, the row order glTexSubImage2D
    // expects.
    for (int y = 0; y < picture_size; ++y)
        std::memcpy(rgb.data() + static_cast<std::size_t>(y) * picture_size * 3,
                    FreeImage_GetScanLine(picture_bitmap.bitmap, y), static_cast<std::size_t>(picture_size) * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture_size, picture_size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}
