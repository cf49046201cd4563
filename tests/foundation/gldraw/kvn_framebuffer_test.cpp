// Framebuffer objects and their binding stack, renderbuffers, pixel-pack
// readers and the framebuffer grabber, checked by reading pixels back
// under Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include <optional>

#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gldraw/kvn_framebuffer_grabber.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/gldraw/kvn_renderbuffer.h"
#include "foundation/gldraw/kvn_texture_pool.h"

namespace {

using bytes = std::vector<unsigned char>;

// Asks GL itself for the binding, 0 being the window framebuffer. The tests compare this with what
// the binding stack of FramebufferObject should have left, so a stack that is right only in its
// own records does not pass.
GLuint bound_framebuffer() {
    GLint name = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

// An RGBA8 texture of the given size, for attachments and grabs.
GLuint make_texture(int width, int height, const bytes& rgba = {}) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has a single level. With the default minifying filter, which expects mipmaps, it
    // would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without pixel data only the storage is allocated and its contents are undefined, so such a
    // texture has to be written before it is read.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.empty() ? nullptr : rgba.data());
    // The texture is returned unbound: a caller that wants to sample it has to bind it, and has to
    // delete it in the end.
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The readers return a pointer into a mapped buffer that is valid only until unmap, so the tests
// copy the bytes first. A null pointer gives an empty vector, which makes the comparison fail
// instead of crashing.
bytes copy_bytes(const unsigned char* pixels, std::size_t count) {
    return pixels ? bytes(pixels, pixels + count) : bytes{};
}

class Framebuffers : public kvn_test::gl_layer_test {
protected:
    // Window pixels: column x of the 4x2 block at the origin is filled
    // with the colour (base + 10 x, base + 20 y, 7).
    void draw_pattern(unsigned char base) {
        draw_in_pixels();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // The sums must stay within a byte: the largest are base + 30 for red and base +
                // 20 for green, so a base above 225 would wrap around.
                glColor4ub(static_cast<GLubyte>(base + 10 * x), static_cast<GLubyte>(base + 20 * y), 7, 255);
                fill(kvn_rect(x, y, x + 1, y + 1));
            }
        }
        glColor4ub(255, 255, 255, 255);
        gl_shadow().color = kvn_colors::white;  // drawn behind the layer's back
        glFinish();
    }
    // The BGRA bytes draw_pattern(base) leaves in the 4x2 block.
    static bytes pattern_bgra(unsigned char base) {
        bytes expected;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Blue comes first in BGRA. For base 10 the pixel (3, 1) is 7, 30, 40, 255.
                expected.insert(expected.end(), {7, static_cast<unsigned char>(base + 20 * y),
                                                 static_cast<unsigned char>(base + 10 * x), 255});
            }
        }
        return expected;
    }
};

TEST_F(Framebuffers, BindingStackReturnsToWhatWasBoundBefore) {
    FramebufferObject a;
    FramebufferObject b;
    EXPECT_EQ(bound_framebuffer(), 0u) << "construction leaves the window framebuffer bound";

    a.bind();
    // Since the repeated bind adds no entry, a single a.unbind further down is enough to get back
    // to the window framebuffer.
    a.bind();  // already the top: pushes nothing
    EXPECT_EQ(bound_framebuffer(), a.get_id());
    b.bind();
    EXPECT_EQ(bound_framebuffer(), b.get_id());
    b.unbind();
    EXPECT_EQ(bound_framebuffer(), a.get_id());
    a.unbind();
    EXPECT_EQ(bound_framebuffer(), 0u);
    a.unbind();  // more unbinds than binds: the window framebuffer
    EXPECT_EQ(bound_framebuffer(), 0u);

    // Operations return the binding to what it was.
    a.bind();
    const GLuint texture = make_texture(8, 8);
    b.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0, 0);
    EXPECT_EQ(bound_framebuffer(), a.get_id());
    EXPECT_EQ(b.get_attached_type(GL_COLOR_ATTACHMENT0), GL_TEXTURE);
    EXPECT_EQ(b.get_attached_id(GL_COLOR_ATTACHMENT0), static_cast<GLint>(texture));
    EXPECT_EQ(b.get_attached_mip_level(GL_COLOR_ATTACHMENT0), 0);
    EXPECT_EQ(bound_framebuffer(), a.get_id());
    // Goes straight to the window framebuffer although a was bound without a matching unbind.
    FramebufferObject::bind_default();
    EXPECT_EQ(bound_framebuffer(), 0u);
    glDeleteTextures(1, &texture);
}

TEST_F(Framebuffers, AttachmentsCanBeDetached) {
    FramebufferObject fbo;
    EXPECT_EQ(fbo.get_attached_type(GL_COLOR_ATTACHMENT0), 0) << "no attachment at all";
    // Captures stderr because a complaint about the empty attachment point would be printed there.
    testing::internal::CaptureStderr();
    fbo.unbind_attachment(GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an empty point: nothing happens";

    const GLuint texture = make_texture(8, 8);
    // Has the same 8 by 8 size as the colour texture.
    Renderbuffer depth(GL_DEPTH_COMPONENT24, 8, 8);
    fbo.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0, 0);
    fbo.attach_renderbuffer(GL_DEPTH_ATTACHMENT, depth.get_id());
    EXPECT_EQ(fbo.get_attached_type(GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);
    EXPECT_EQ(fbo.get_attached_id(GL_DEPTH_ATTACHMENT), static_cast<GLint>(depth.get_id()));

    fbo.unbind_attachment(GL_DEPTH_ATTACHMENT);
    EXPECT_EQ(fbo.get_attached_type(GL_DEPTH_ATTACHMENT), GL_NONE);
    // Detaching the depth buffer must not disturb the colour attachment of the same object.
    EXPECT_EQ(fbo.get_attached_type(GL_COLOR_ATTACHMENT0), GL_TEXTURE);
    fbo.unbind_attachment(GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(fbo.get_attached_type(GL_COLOR_ATTACHMENT0), 0);
    EXPECT_EQ(bound_framebuffer(), 0u);
    EXPECT_GE(FramebufferObject::get_max_color_attachments(), 1);
    glDeleteTextures(1, &texture);
}

TEST_F(Framebuffers, RenderbufferRefusesSizesAboveTheLimit) {
    Renderbuffer buffer;
    // One above the limit is the smallest width that has to be refused.
    const int too_wide = Renderbuffer::get_max_size() + 1;
    testing::internal::CaptureStderr();
    buffer.set(GL_RGBA8, too_wide, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Renderbuffer::Renderbuffer() ERROR:\n\tSize too big (" + std::to_string(too_wide) + ", 4)\n");
    // The query below reads the renderbuffer that is bound, so it has to be this one. A width of 0
    // is what GL reports for a renderbuffer without storage.
    buffer.bind();
    GLint width = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 0) << "nothing allocated";
    buffer.unbind();

    // A refused size does not spoil the object: the same buffer accepts a valid size afterwards,
    // and set leaves no renderbuffer bound.
    buffer.set(GL_RGBA8, 16, 4);
    GLint bound = -1;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    buffer.bind();
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 16);
    buffer.unbind();
}

TEST_F(Framebuffers, FourByTwoReaderIsOneReadLate) {
    glReadBuffer(GL_BACK);
    kvn_pixel_pack_reader reader;
    // A block of 4 by 2 pixels with 4 bytes each makes the 32 bytes that are copied after each
    // read.
    reader.resize(4, 2, GL_BGRA);

    draw_pattern(10);
    const bytes first = copy_bytes(reader.read(0, 0), 32);
    reader.unmap();
    EXPECT_EQ(first, bytes(32, 0)) << "no read has filled this buffer yet: zero-filled";

    draw_pattern(100);
    // Pattern 100 is in the window by now, but the result belongs to the read before. The pixels
    // of this call arrive with the next one.
    const bytes second = copy_bytes(reader.read_next(), 32);
    reader.unmap();
    EXPECT_EQ(second, pattern_bgra(10)) << "the pixels of the first read";

    draw_pattern(50);
    const bytes third = copy_bytes(reader.read(0, 0), 32);
    reader.unmap();
    EXPECT_EQ(third, pattern_bgra(100));

    // The same size with another format changes only the format; a size
    // of 0 x 0 deletes the buffers.
    reader.resize(4, 2, GL_RGBA);
    EXPECT_EQ(reader.get_format(), static_cast<GLenum>(GL_RGBA));
    const bytes fourth = copy_bytes(reader.read(0, 0), 32);
    reader.unmap();
    EXPECT_EQ(fourth, pattern_bgra(50)) << "buffers kept: the previous read";
    reader.resize(0, 0, GL_RGBA);
    EXPECT_EQ(reader.read(0, 0), nullptr);
}

TEST_F(Framebuffers, OnePixelReaderReturnsTheCurrentPixel) {
    glReadBuffer(GL_BACK);
    kvn_pixel_pack_reader reader;
    reader.resize(1, 1, GL_BGRA);
    // Three different patterns in a row: a reader that lagged by one would return the previous
    // base, or zeros the first time.
    for (unsigned char base : {20, 120, 60}) {
        draw_pattern(base);
        const bytes pixel = copy_bytes(reader.read(3, 1), 4);
        reader.unmap();
        // The pixel (3, 1) has red base + 30 and green base + 20, so base 20 gives 7, 40, 50, 255.
        EXPECT_EQ(pixel, (bytes{7, static_cast<unsigned char>(base + 20), static_cast<unsigned char>(base + 30), 255}))
            << "base " << int(base);
    }
    reader.resize(1, 1, GL_RGBA);
    draw_pattern(0);
    const bytes rgba = copy_bytes(reader.read(0, 0), 4);
    reader.unmap();
    // For a single pixel a change of format shows in the very next result, since nothing older is
    // waiting. Base 0 at (0, 0) gives red 0, green 0 and blue 7.
    EXPECT_EQ(rgba, (bytes{0, 0, 7, 255}));
}

// A texture pool for the grabber: plain GL textures, counted.
class counting_pool : public kvn_texture_pool_service {
public:
    // Checks what the grabber asks for and hands out a new texture each time, so acquired counts
    // requests and not reused textures.
    GLuint acquire(int width, int height, int usage, int kind, GLenum internal_format) override {
        EXPECT_EQ(usage, 1);
        EXPECT_EQ(kind, pooled_texture_uncompressed);
        EXPECT_EQ(internal_format, static_cast<GLenum>(GL_RGBA8));
        const GLuint texture = make_texture(width, height);
        in_use.insert(texture);
        ++acquired;
        return texture;
    }
    void release(GLuint texture) override {
        // erase returns 1 only for a texture that is out at the moment, so releasing one twice, or
        // one the pool never gave out, fails the test.
        EXPECT_EQ(in_use.erase(texture), 1u);
        glDeleteTextures(1, &texture);
    }
    std::set<GLuint> in_use;
    // Counts the textures handed out so far and never goes down, whereas in_use holds those not
    // yet returned.
    int acquired = 0;
};

class Grabber : public Framebuffers {
protected:
    void SetUp() override {
        Framebuffers::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before any GL call is made.
        if (HasFatalFailure()) return;
        pool_registration.emplace(pool);
        glEnableClientState(GL_VERTEX_ARRAY);  // as the main canvas sets it up
        // Source: 4x2 texels, texel (x, y) = (40 + 50 x, 60 + 100 y, 9).
        bytes texels;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                texels.insert(texels.end(), {static_cast<unsigned char>(40 + 50 * x),
                                             static_cast<unsigned char>(60 + 100 * y), 9, 255});
            }
        }
        source = make_texture(4, 2, texels);
        // make_texture leaves nothing bound, and the tests expect to start with the source as the
        // current texture.
        glBindTexture(GL_TEXTURE_2D, source);
    }
    void TearDown() override {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &source);
        // Ends the registration before the base class takes down what it set up. The member is an
        // optional so that this can happen at a chosen moment.
        pool_registration.reset();
        Framebuffers::TearDown();
    }
    // Repeats the formula of SetUp, rows from the bottom up: the texel (3, 1) is 190, 160, 9, 255.
    static bytes source_rgba() {
        bytes expected;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                expected.insert(expected.end(), {static_cast<unsigned char>(40 + 50 * x),
                                                 static_cast<unsigned char>(60 + 100 * y), 9, 255});
            }
        }
        return expected;
    }
    // Declared before the registration that refers to it, so it is destroyed after it.
    counting_pool pool;
    std::optional<kvn_texture_pool_registration> pool_registration;
    GLuint source = 0;
};

TEST_F(Grabber, GrabsTheTextureOneGrabLate) {
    {
        kvn_framebuffer_grabber grabber;
        // The value 0xAB occurs in none of the expected results, so bytes that still hold it were
        // not written.
        bytes out(32, 0xAB);
        grabber.grab(0, 0, 1, 1);  // size 0 x 0: nothing
        grabber.copy_to(out.data());
        EXPECT_EQ(pool.acquired, 0);
        EXPECT_EQ(out, bytes(32, 0xAB)) << "nothing grabbed: nothing copied";

        grabber.set_size(4, 2);
        grabber.grab(0, 0, 1, 1);
        EXPECT_EQ(bound_framebuffer(), 0u);
        grabber.copy_to(out.data());
        EXPECT_EQ(out, bytes(32, 0)) << "the first grab returns the unfilled, zeroed buffer";

        // The pool's acquire goes through make_texture, which leaves no 2D texture bound, so the
        // source is bound again ahead of the grab.
        glBindTexture(GL_TEXTURE_2D, source);
        grabber.grab(0, 0, 1, 1);
        grabber.copy_to(out.data());
        EXPECT_EQ(out, source_rgba()) << "RGBA, rows from the bottom up";
        out.assign(32, 0xAB);
        grabber.copy_to(out.data());
        EXPECT_EQ(out, bytes(32, 0xAB)) << "a second copy copies nothing";

        glBindTexture(GL_TEXTURE_2D, source);
        grabber.set_four_bytes(false);
        // The pixels still come from an earlier grab, yet the copy is already in three bytes: 8
        // texels make 24 bytes, and the expected data is the RGBA source without its fourth bytes.
        grabber.grab(0, 0, 1, 1);
        bytes rgb(24, 0);
        grabber.copy_to(rgb.data());
        bytes expected;
        const bytes rgba = source_rgba();
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            expected.insert(expected.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        EXPECT_EQ(rgb, expected);
        EXPECT_EQ(pool.acquired, 1) << "one pool texture per grabber and size";

        grabber.set_size(2, 2);
        glBindTexture(GL_TEXTURE_2D, source);
        grabber.grab(0, 0, 1, 1);
        EXPECT_EQ(pool.acquired, 2);
        // Two textures were acquired in all but only one is out, so the 4 by 2 texture was
        // released when the size changed.
        EXPECT_EQ(pool.in_use.size(), 1u) << "the texture of the old size went back";
    }
    // The inner block ends the grabber's life first, so its destructor has to have released the
    // last texture by now.
    EXPECT_TRUE(pool.in_use.empty()) << "the grabber hands its texture back";
}

}  // namespace
