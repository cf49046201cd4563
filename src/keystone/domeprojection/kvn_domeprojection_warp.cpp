/*
 * Draws a picture through three map textures with one fragment shader, using fixed-function
 * vertices and rectangle textures addressed in pixels. The first apply() loads the maps and
 * compiles the program; later calls reuse both, and a failure of either is remembered and not
 * tried again. The maps stay in the order of kvn_domeprojection_maps::kinds, which the sampler
 * list and the texture units follow. prepare() only sizes the target texture: binding it to a
 * framebuffer and setting the projection is left to the caller of apply().
 */
#include "keystone/domeprojection/kvn_domeprojection_warp.h"

#include <wx/string.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/glsl/kvn_shader_stage_set.h"
#include "foundation/report/kvn_report.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"

namespace {

// Texels arrive as byte / 255, which is why the divisor 32768 works out as 32640 per unit of code.
// Red 127 and green 128 make code 32640, so u = 0.5, or x = 960 at a width of 1920. Blue 95 and
// alpha 160 make 24480, so v = 0.25; at height 1080 that is y = 1080 - 270 = 810, because v runs
// down and texture rows run up.
constexpr const char* dome_warp_fragment = R"(#version 120
#extension GL_ARB_texture_rectangle : enable
uniform vec2 rendersize;
uniform sampler2DRect fbo_content;
uniform sampler2DRect kvn_tex_warpmap_png_kvn;
uniform sampler2DRect kvn_tex_blendmap_png_kvn;
uniform sampler2DRect kvn_tex_blackadjustmap_png_kvn;
void main() {
    vec2 t = gl_TexCoord[0].st;
    vec4 k = texture2DRect(kvn_tex_blackadjustmap_png_kvn, t);
    vec4 w = texture2DRect(kvn_tex_warpmap_png_kvn, t);
    vec4 b = texture2DRect(kvn_tex_blendmap_png_kvn, t);
    float u = (w.r * 256.0 + w.g) * 256.0 / 32768.0 - 0.5;
    float v = (w.b * 256.0 + w.a) * 256.0 / 32768.0 - 0.5;
    vec4 c = texture2DRect(fbo_content, vec2(u * rendersize.x, rendersize.y - v * rendersize.y));
    gl_FragColor = vec4(1.0 - (1.0 - c.rgb * b.rgb) * (1.0 - k.rgb), 1.0);
}
)";

// The index is the texture unit: the order must match the textures array in apply(), and the names
// must match the uniforms in the shader text.
constexpr std::array<const char*, 4> dome_warp_samplers{"fbo_content", "kvn_tex_warpmap_png_kvn",
                                                        "kvn_tex_blendmap_png_kvn", "kvn_tex_blackadjustmap_png_kvn"};

}  // namespace

kvn_domeprojection_warp::kvn_domeprojection_warp(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Defined here because the header only forward-declares kvn_glslproxy, and unique_ptr needs the
// complete type to delete program_.
kvn_domeprojection_warp::~kvn_domeprojection_warp() {
    for (GLuint& map : maps_) {
        if (map != 0) glDeleteTextures(1, &map);
    }
    if (dome_texture_ != 0) glDeleteTextures(1, &dome_texture_);
}

GLuint kvn_domeprojection_warp::load_domeprojection_texture(const std::filesystem::path& file) {
    const kvn_domeprojection_maps::bitmap_ptr bitmap = kvn_domeprojection_maps::load_32(file);
    if (!bitmap) {
        KVN_ERROR("The dome correction map " + wxString(file.string()) + " is missing or unreadable");
        return 0;
    }
    // The bits come from memory, laid out plainly, whatever upload state
    // the frame left behind (a bound pixel buffer, row lengths, skips).
    GLint unpack_buffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
    // With a pixel buffer bound, glTexImage2D would take its last argument as an offset into that
    // buffer and not as a memory address.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    // FreeImage keeps the bottom row first and GL puts the first row at t = 0, so the image needs
    // no flip. Rows of 32-bit pixels are whole multiples of 4 bytes, which fits the alignment set
    // above.
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, static_cast<GLsizei>(FreeImage_GetWidth(bitmap.get())),
                 static_cast<GLsizei>(FreeImage_GetHeight(bitmap.get())), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 FreeImage_GetBits(bitmap.get()));
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glPopClientAttrib();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));
    return texture;
}

void kvn_domeprojection_warp::load_maps() {
    // Set before loading, so a map that fails is not looked for again on each frame.
    maps_loaded_ = true;
    for (std::size_t kind = 0; kind < maps_.size(); ++kind) {
        maps_[kind] = load_domeprojection_texture(folder_ / kvn_domeprojection_maps::kinds[kind].output);
    }
    // Codes must not mix with their neighbours.
    if (maps_[0] != 0) {
        // Rectangle textures start out with linear filtering; the blend and black-level maps keep
        // it.
        glBindTexture(GL_TEXTURE_RECTANGLE, maps_[0]);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
}

bool kvn_domeprojection_warp::make_program() {
    if (program_ && program_->is_valid()) return true;
    if (program_failed_) return false;
    program_ = std::make_unique<kvn_glslproxy>();
    shader_stage_set stages;
    stages.source[1] = dome_warp_fragment;
    if (!program_->compileProgram("domepro", stages)) {
        program_failed_ = true;
        KVN_ERROR("The dome correction program could not be made: the mapping goes on without it");
        return false;
    }
    return true;
}

GLuint kvn_domeprojection_warp::prepare(int width, int height) {
    if (dome_texture_ == 0) glGenTextures(1, &dome_texture_);
    // The texture name survives a resize, so an id handed out earlier stays usable, but its
    // contents are undefined until the next drawing.
    if (width == width_ && height == height_) return dome_texture_;
    glBindTexture(GL_TEXTURE_RECTANGLE, dome_texture_);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    width_ = width;
    height_ = height;
    return dome_texture_;
}

bool kvn_domeprojection_warp::apply(GLuint source, int width, int height) {
    if (!maps_loaded_) load_maps();
    if (!make_program()) return false;
    // glUniform calls act on the program in use, so this comes before every uniform below.
    program_->use(true);
    glUniform2f(program_->get_uniform_location("rendersize", true), static_cast<float>(width),
                static_cast<float>(height));
    const std::array<GLuint, 4> textures{source, maps_[0], maps_[1], maps_[2]};
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, textures[unit]);
        glUniform1i(program_->get_uniform_location(dome_warp_samplers[unit], true), static_cast<GLint>(unit));
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    glBegin(GL_QUADS);
    for (const auto& [vx, vy] : std::array<std::pair<float, float>, 4>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}) {
        for (std::size_t unit = 0; unit < textures.size(); ++unit)
            glMultiTexCoord2f(GL_TEXTURE0 + static_cast<GLenum>(unit), vx * w, vy * h);
        // This call emits the vertex with the texture coordinates current at that moment, so they
        // are set first. They run to width and height, not to 1, since rectangle textures count in
        // pixels.
        glVertex2f(vx, vy);
    }
    glEnd();
    // Counts down from 3 to 0 so that unit 0 is the active one afterwards.
    for (std::size_t unit = textures.size(); unit-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
    }
    program_->use(false);
    return true;
}
