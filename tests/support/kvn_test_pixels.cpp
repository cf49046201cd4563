/*
 * Reads pixels back from GL into tightly packed byte vectors and compares single pixels. The back
 * buffer readers all end in read_framebuffer, while the texture readers bind the texture under a
 * scope object that restores the former binding. A GL context must be current. The pack alignment
 * stays at 1 after a read, and the back buffer readers leave GL_BACK selected.
 */
#include "support/kvn_test_pixels.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace kvn_test {

namespace {

std::string text_of(const rgba& pixel) {
    return "(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ", " +
           std::to_string(pixel[3]) + ")";
}

// Every format other than GL_RGB is counted as 4 bytes, so only 3 and 4 byte formats fit here.
std::size_t bytes_per_pixel(GLenum format) { return format == GL_RGB ? 3 : 4; }

// Keeps the bound 2D texture of the active unit and binds it again when it ends.
class texture_binding_scope {
public:
    texture_binding_scope() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_); }
    // Binds on the unit that is active now, so the active unit must not change during the scope.
    ~texture_binding_scope() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_)); }
    texture_binding_scope(const texture_binding_scope&) = delete;
    texture_binding_scope& operator=(const texture_binding_scope&) = delete;

private:
    GLint bound_ = 0;
};

}  // namespace

::testing::AssertionResult near_rgba(const rgba& got, const rgba& want, int tolerance) {
    for (std::size_t c = 0; c < 4; ++c) {
        // A difference equal to the tolerance still passes: 250 against 255 is near with tolerance
        // 5, not with 4.
        if (std::abs(int{got[c]} - int{want[c]}) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got " << text_of(got) << ", wanted " << text_of(want) << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

rgba pixel_at(const std::vector<unsigned char>& bytes, int width, int x, int y) {
    // In a picture 4 pixels wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. Nothing checks the
    // range, so x and y must lie inside the picture.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

picture read_framebuffer(int x, int y, int width, int height) {
    picture read{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4)};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.bytes.data());
    return read;
}

picture read_back_region(int x, int y, int width, int height) {
    // GL_BACK belongs to the default framebuffer, which must therefore be the one bound for
    // reading.
    glReadBuffer(GL_BACK);
    return read_framebuffer(x, y, width, height);
}

std::vector<unsigned char> read_back_buffer(int width, int height) {
    return read_back_region(0, 0, width, height).bytes;
}

rgba read_back_pixel(int x, int y) { return read_back_region(x, y, 1, 1).at(0, 0); }

std::vector<unsigned char> read_texture(GLuint texture, int width, int height, GLenum format) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * bytes_per_pixel(format));
    // Must come before the bind below, or it would record the texture being read.
    const texture_binding_scope keep;
    glBindTexture(GL_TEXTURE_2D, texture);
    // With GL's default alignment of 4, a GL_RGB row of 3 pixels would take 12 bytes instead of 9
    // and the read would run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!bytes.empty()) glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

picture read_texture(GLuint texture) {
    picture read;
    {
        const texture_binding_scope keep;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &read.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &read.height);
    }
    // The default format gives the 4 bytes a pixel that picture::at counts on.
    read.bytes = read_texture(texture, read.width, read.height);
    return read;
}

}  // namespace kvn_test
