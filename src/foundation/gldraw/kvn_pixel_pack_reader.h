// Reads pixels of the bound read framebuffer back to memory through two
// pixel-pack buffers used in turn, so that a read never waits for the
// GPU: each read starts a copy into one buffer and returns the other,
// which holds the pixels of the previous read (one frame late). A reader
// of exactly one pixel returns the pixel of the current read instead, at
// the cost of a stall (picking).
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <array>

class kvn_pixel_pack_reader {
public:
    kvn_pixel_pack_reader() = default;
    ~kvn_pixel_pack_reader();  // resize to 0 x 0
    kvn_pixel_pack_reader(const kvn_pixel_pack_reader&) = delete;
    kvn_pixel_pack_reader& operator=(const kvn_pixel_pack_reader&) = delete;

    // Stores the format (a 4-byte format: GL_BGRA or GL_RGBA). A new size
    // allocates two zero-filled buffers of width x height x 4 bytes, or
    // deletes them when width or height is not positive.
    void resize(int width, int height, GLenum format);

    // Starts a read of width x height pixels at (x, y) and returns the
    // pixels of the previous read (of this one for a one-pixel reader),
    // rows from the bottom up. The returned buffer stays bound and mapped
    // until unmap() or the next read. Null while the reader has no buffers.
    const unsigned char* read(int x, int y);
    const unsigned char* read_next() { return read(0, 0); }

    // Unmaps the buffer the last read returned and unbinds the pixel-pack
    // buffer. Call it once the pixels are copied.
    void unmap();

    int get_width() const { return width_; }
    int get_height() const { return height_; }
    GLenum get_format() const { return format_; }

private:
    void delete_buffers();
    void allocate_buffers();

    int width_ = 0;
    int height_ = 0;
    GLenum format_ = GL_BGRA;
    std::array<GLuint, 2> buffers_{};
    int index_ = 0;
};
