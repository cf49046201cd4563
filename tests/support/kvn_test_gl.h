// A shown frame with one GL canvas and a current compatibility-profile
// context, for tests that draw and read pixels back (under Xvfb).
#pragma once
#include <GL/glew.h>

#include <memory>

#include "support/kvn_test_pixels.h"

class wxFrame;
class wxGLCanvas;
class wxGLContext;

namespace kvn_test {

class gl_window {
public:
    // Creates the window and makes its context current; ok() tells whether
    // that worked (no display, no GL 3.2 compatibility context).
    gl_window(int width = 64, int height = 64);
    ~gl_window();
    gl_window(const gl_window&) = delete;
    gl_window& operator=(const gl_window&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    wxGLCanvas* canvas() const { return canvas_; }
    wxGLContext* context() const { return context_.get(); }

    // One pixel of the back buffer, GL coordinates (y up).
    rgba read_pixel(int x, int y) const { return read_back_pixel(x, y); }

private:
    wxFrame* frame_ = nullptr;
    wxGLCanvas* canvas_ = nullptr;
    std::unique_ptr<wxGLContext> context_;
    int width_;
    int height_;
    bool ok_ = false;
};

// A frame of the main canvas's 2D layout over a width x height window:
// 17 layout units across (y up), no depth test, alpha blending, the vertex
// array on, cleared to black, drawing colour red, green, blue, alpha. Set
// through the GL state layer.
void begin_layout_frame(int width, int height, float red, float green, float blue, float alpha);

}  // namespace kvn_test
