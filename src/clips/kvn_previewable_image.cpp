// The JPEG encoding of a preview, held in the object's image memory.
#include <memory>
#include <new>
#include <stdexcept>

#include "clips/kvn_previewable.h"
#include "foundation/files/kvn_freeimage.h"

namespace {

struct preview_bitmap_unloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

}  // namespace

void kvn_previewable::close_image_memory() {
    if (image_memory_) FreeImage_CloseMemory(image_memory_);
    image_memory_ = nullptr;
}

std::span<const std::uint8_t> kvn_previewable::encode_preview_image() {
    if (width_ == 0 || height_ == 0) return {};
    return encode_into_image_memory();
}

std::span<const std::uint8_t> kvn_previewable::encode_into_image_memory() {
    std::unique_ptr<FIBITMAP, preview_bitmap_unloader> bitmap(FreeImage_Allocate(width_, height_, 24));
    if (!bitmap) throw std::bad_alloc();
    bind_preview_texture();
    // GL's rows are bottom-up and 4-byte aligned, as FreeImage keeps them,
    // and BGR is FreeImage's 24-bit order: the picture needs no conversion.
    GLint pack_alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack_alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, FreeImage_GetBits(bitmap.get()));
    glPixelStorei(GL_PACK_ALIGNMENT, pack_alignment);

    close_image_memory();
    image_memory_ = FreeImage_OpenMemory();
    FreeImage_SeekMemory(image_memory_, 0, SEEK_SET);
    if (!FreeImage_SaveToMemory(FIF_JPEG, bitmap.get(), image_memory_, JPEG_QUALITYAVERAGE)) {
        throw std::runtime_error("the preview could not be encoded as JPEG");
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(image_memory_, &data, &size);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {data, size};
}
