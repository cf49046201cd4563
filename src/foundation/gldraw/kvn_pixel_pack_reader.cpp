/*
 * Keeps two GL buffers and swaps their roles on each read: one takes the new pixels while the
 * other is mapped and handed out. The size decides whether the buffers exist, and the parity of a
 * running count decides which buffer plays which role. A caller sizes the reader, reads, copies
 * the pixels out and then unmaps.
 */
#include "foundation/gldraw/kvn_pixel_pack_reader.h"

#include <climits>
#include <cstddef>
#include <vector>

kvn_pixel_pack_reader::~kvn_pixel_pack_reader() { resize(0, 0, format_); }

void kvn_pixel_pack_reader::delete_buffers() {
    // Zeroing the names makes a second call harmless and makes read() return null until buffers
    // are allocated again.
    if (buffers_[0] != 0 || buffers_[1] != 0) glDeleteBuffers(2, buffers_.data());
    buffers_ = {};
}

void kvn_pixel_pack_reader::allocate_buffers() {
    glGenBuffers(2, buffers_.data());
    // Zero-filled, so that a read that returns a buffer no read has filled
    // yet hands out black instead of old memory.
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u,
                                           0);
    for (const GLuint buffer : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STREAM_READ);
    }
    // With a pack buffer still bound, a glReadPixels elsewhere would take its memory pointer as an
    // offset into that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void kvn_pixel_pack_reader::resize(int width, int height, GLenum format) {
    format_ = format;
    // The format is stored before this test, so a change of format alone keeps the buffers; 4
    // bytes per pixel fit either format.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    delete_buffers();
    if (width > 0 && height > 0) allocate_buffers();
}

const unsigned char* kvn_pixel_pack_reader::read(int x, int y) {
    if (buffers_[0] == 0) return nullptr;
    // Only the parity of the count matters; it wraps from an odd count to 0.
    index_ = index_ < INT_MAX ? index_ + 1 : 0;
    // From a fresh count of 0, the first read makes it 1, fills buffer 0 and returns the zeroed
    // buffer 1. The second makes it 2, fills buffer 1 and returns buffer 0 with the first read's
    // pixels.
    const GLuint receiving = buffers_[static_cast<std::size_t>((index_ + 1) % 2)];
    const GLuint returned = buffers_[static_cast<std::size_t>(index_ % 2)];

    glBindBuffer(GL_PIXEL_PACK_BUFFER, receiving);
    GLint mapped = GL_FALSE;
    glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_MAPPED, &mapped);
    // The last read may have left this buffer mapped, and GL refuses to read pixels into a mapped
    // buffer.
    if (mapped != GL_FALSE) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    // The null pointer is offset 0 in the bound pack buffer, not a memory address.
    glReadPixels(x, y, width_, height_, format_, GL_UNSIGNED_BYTE, nullptr);

    glBindBuffer(GL_PIXEL_PACK_BUFFER, returned);
    const auto* pixels = static_cast<const unsigned char*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    // On an odd count the pixel just requested is in buffer 0, so a second pass swaps the roles
    // and maps that buffer. Its count is even, which ends the recursion.
    if (width_ * height_ == 1 && index_ % 2 == 1) return read(x, y);
    return pixels;
}

void kvn_pixel_pack_reader::unmap() {
    // Acts on the buffer that read() left bound, so no other pack buffer may be bound in between.
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}
