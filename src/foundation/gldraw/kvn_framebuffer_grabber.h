// Renders a region of a texture into an offscreen texture of a fixed size
// and reads it back without stalling: each grab returns the pixels of the
// grab before it (a one-pixel grabber those of the same grab). The
// offscreen texture comes from the global texture pool, one per grabber
// and size, and goes back to it when the size changes or the grabber goes.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"

class kvn_framebuffer_grabber {
public:
    // Constructing the framebuffer resets the binding stack to the
    // window's framebuffer.
    kvn_framebuffer_grabber() = default;
    virtual ~kvn_framebuffer_grabber();
    kvn_framebuffer_grabber(const kvn_framebuffer_grabber&) = delete;
    kvn_framebuffer_grabber& operator=(const kvn_framebuffer_grabber&) = delete;

    // The size of the offscreen texture and of the readback (BGRA).
    virtual void set_size(int width, int height);

    // Draws the texture bound to GL_TEXTURE_2D, texture coordinates (s1, t1)
    // to (s2, t2), over the whole offscreen texture, starts its readback and
    // keeps the pixels of the previous one. Nothing at size 0. Ends with the
    // window's framebuffer bound and the binding stack reset.
    void grab(double s1, double t1, double s2, double t2);

    // Copies the kept pixels, rows from the bottom up: RGBA (width x height
    // x 4 bytes) with four bytes set, else RGB (x 3). Then releases them:
    // a second copy without a new grab copies nothing.
    void copy_to(unsigned char* destination);

    void set_four_bytes(bool four) { four_bytes_ = four; }
    bool get_four_bytes() const { return four_bytes_; }
    int get_width() const { return width_; }
    int get_height() const { return height_; }

private:
    GLuint target_texture();
    void release_texture();
    void draw_source(double s1, double t1, double s2, double t2);

    bool four_bytes_ = true;
    int width_ = 0;
    int height_ = 0;
    FramebufferObject framebuffer_;
    const unsigned char* pixels_ = nullptr;
    kvn_pixel_pack_reader reader_;
    // The pool texture drawn into, and the size it was taken for.
    GLuint texture_ = 0;
    int texture_width_ = 0;
    int texture_height_ = 0;
};
