/*
 * Decodes the colour and alpha planes of a frame into two compressed textures, draws them as one
 * quad into an RGBA framebuffer and reads that back into a pixel buffer. prepare must come first,
 * as it creates the GL objects and also sets the matrices and viewport that each compose relies on
 * without setting them again. release ends the cycle and leaves the program alone, since it is not
 * created here.
 */
#include "media/hap/kvn_hapq_alpha_composer.h"

#include <algorithm>
#include <vector>

#include "foundation/gl/kvn_gl_limits.h"
#include "media/hap/kvn_hap_frame.h"

namespace {

constexpr GLenum hapqa_colour_format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
constexpr GLenum hapqa_alpha_format = GL_COMPRESSED_RED_RGTC1;

// Both planes share one scratch buffer, so it takes the larger need: DXT5 uses 16 bytes a 4 x 4
// block, RGTC1 uses 8.
std::size_t hapqa_scratch_bytes(int width, int height) {
    return std::max(compressed_image_size(width, height, 1, hapqa_colour_format),
                    compressed_image_size(width, height, 1, hapqa_alpha_format));
}

// The default minifying filter expects mipmaps; with only level 0 present, the texture would be
// incomplete and could not be sampled properly.
void hapqa_linear_filters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

kvn_hapq_alpha_composer::kvn_hapq_alpha_composer(kvn_hap_decode_pool& pool, int width, int height, GLuint program)
    : width(width), height(height), program(program), planes(pool, width, height, hapqa_scratch_bytes(width, height)) {}

kvn_hapq_alpha_composer::~kvn_hapq_alpha_composer() = default;

GLuint kvn_hapq_alpha_composer::compressed_texture(GLenum format, std::size_t bytes) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    hapqa_linear_filters();
    // Allocates the storage that decode_plane later overwrites in place, and gives a plane that
    // fails on the very first frame defined content.
    const std::vector<std::uint8_t> zero(bytes, 0);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLsizei>(bytes), zero.data());
    return texture;
}

bool kvn_hapq_alpha_composer::prepare() {
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    colour = compressed_texture(hapqa_colour_format, compressed_image_size(width, height, 1, hapqa_colour_format));
    alpha = compressed_texture(hapqa_alpha_format, compressed_image_size(width, height, 1, hapqa_alpha_format));
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    hapqa_linear_filters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps 0..1 to the whole viewport, matching the corner values used in compose.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    return complete;
}

bool kvn_hapq_alpha_composer::compose(const std::uint8_t* packet, std::uint32_t packet_size, GLuint pixel_buffer) {
    const bool colour_decoded = planes.decode_plane(packet, packet_size, 0, colour, hapqa_colour_format);
    // Evaluated separately from the colour result, so alpha is still updated when colour fails.
    const bool alpha_decoded = planes.decode_plane(packet, packet_size, 1, alpha, hapqa_alpha_format);
    if (!colour_decoded && !alpha_decoded) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Bound again because a failed decode_plane returns before binding its texture.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, alpha);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "cocgsy_slot"), 0);
    glUniform1i(glGetUniformLocation(program, "alpha_slot"), 1);
    // Each corner serves as both position and texture coordinate, so the quad is drawn without a
    // flip.
    static const GLfloat corners[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < 4; ++i) {
        glMultiTexCoord2f(GL_TEXTURE0, corners[2 * i], corners[2 * i + 1]);
        glVertex2f(corners[2 * i], corners[2 * i + 1]);
    }
    glEnd();
    glUseProgram(0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixel_buffer);
    // Sizes the buffer for this frame, 8294400 bytes at 1920 x 1080, and drops its earlier
    // content.
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr, GL_STREAM_DRAW);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer. It is unbound
    // next, or later reads into client memory would be taken as offsets.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void kvn_hapq_alpha_composer::release() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    const GLuint textures[3] = {colour, alpha, target};
    glDeleteTextures(3, textures);
    // Zeroed names make a second release delete nothing, as GL ignores texture name 0.
    framebuffer = colour = alpha = target = 0;
}
