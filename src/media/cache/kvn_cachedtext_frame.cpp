// kvn_cachedtext: the per-frame drawing into the textures shared by all
// text media, and the outline pass for large fonts.
#include <GL/glew.h>

#include <algorithm>

#include "foundation/config/kvn_config.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cachedtext.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

constexpr const char* cachedtext_frame_section = "/media/text/";
constexpr int cachedtext_texture_tag = 2;
constexpr int cachedtext_texture_kind = 2;

// Shared by every text media: made for the first, given back with the last.
struct cachedtext_shared_resources {
    // The render size as asked for, before the 1-pixel minimum, so that refresh_shared_textures
    // compares like with like.
    wxSize size{0, 0};
    GLuint output = 0;
    GLuint work = 0;
    std::unique_ptr<kvn_glslproxy> program;
    // Set at the first attempt whether or not the program loads, so a failing one is not loaded
    // again on each frame.
    bool program_tried = false;
    std::unique_ptr<FramebufferObject> framebuffer;
};
cachedtext_shared_resources cachedtext_shared;

// Puts the fields back to their starting values, so the next text media begins afresh: a zero
// output makes refresh_shared_textures acquire textures, and the cleared flag allows another load
// of the program.
void cachedtext_release_shared() {
    release_pooled_texture(cachedtext_shared.output);
    release_pooled_texture(cachedtext_shared.work);
    cachedtext_shared.output = 0;
    cachedtext_shared.work = 0;
    cachedtext_shared.size = wxSize(0, 0);
    cachedtext_shared.program.reset();
    cachedtext_shared.program_tried = false;
    cachedtext_shared.framebuffer.reset();
}

kvn_glslproxy* cachedtext_outline_program() {
    if (!cachedtext_shared.program_tried) {
        cachedtext_shared.program_tried = true;
        auto program = std::make_unique<kvn_glslproxy>();
        if (program->load("kvn_cachedtext sobel_kernel", "shaders/media/text_outline.vert",
                          "shaders/media/text_outline.frag")) {
            cachedtext_shared.program = std::move(program);
        }
    }
    return cachedtext_shared.program.get();
}

// Maps the texture corners 0..1 to -1..1, so with a viewport of the texture's size each texel
// lands on one pixel, not flipped.
void cachedtext_quad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

}  // namespace

kvn_cachedtext::~kvn_cachedtext() {
    pixels_.reset();
    // The counting base is destroyed after this body, so the last media still finds itself in the
    // count: 1 means no other is left.
    if (live_count() == 1) cachedtext_release_shared();
}

unsigned kvn_cachedtext::output_texture() { return cachedtext_shared.output; }

void kvn_cachedtext::refresh_shared_textures(const wxSize& render_size) {
    if (cachedtext_shared.output != 0 && cachedtext_shared.size == render_size) return;
    release_pooled_texture(cachedtext_shared.output);
    release_pooled_texture(cachedtext_shared.work);
    const int width = std::max(1, render_size.GetWidth());
    const int height = std::max(1, render_size.GetHeight());
    cachedtext_shared.output =
        acquire_pooled_texture(width, height, cachedtext_texture_tag, cachedtext_texture_kind, GL_RGBA8);
    cachedtext_shared.work =
        acquire_pooled_texture(width, height, cachedtext_texture_tag, cachedtext_texture_kind, GL_RGBA8);
    // A render size of 0 x 0 gives 1 x 1 textures, but 0 x 0 is stored, so the next call with that
    // size keeps them instead of acquiring again.
    cachedtext_shared.size = render_size;
}

void kvn_cachedtext::loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) {
    // A caller that draws without preparing still gets this media's text:
    // the shared texture may hold another text media's.
    if (!prepared_) prepare_frame(static_cast<int>(frame), 0);
    // One prepare serves one load; a second load without a prepare between them draws again.
    prepared_ = false;
    frame = cachedtext_shared.output;
}

void kvn_cachedtext::prepare_frame(int /*frame*/, int /*frames_ahead*/) {
    const wxSize size = render_size_ ? render_size_() : wxSize(1, 1);
    refresh_shared_textures(size);
    const bool outline = font_pixel_height(config_) >= outline_font_height;
    // The outline pass reads the work texture and writes the output texture, as sampling a texture
    // while rendering into it is undefined in GL.
    GLuint& target = outline ? cachedtext_shared.work : cachedtext_shared.output;

    const wxColour background = get_default_background(config_);
    const int bg_alpha = config_.get_int(cachedtext_frame_section, "text_bg_alpha", 0);
    const float colour[4] = {background.Red() / 255.0f, background.Green() / 255.0f, background.Blue() / 255.0f,
                             static_cast<float>(bg_alpha) / 255.0f};
    // The whole texture is cleared because it may still hold an earlier text that the new one
    // would not cover.
    clear_texture(target, colour);
    prepared_ = true;
    uploaded_ = false;
    upload_clipped_text(target, size);
    if (uploaded_ && outline) draw_outline_pass();
}

void kvn_cachedtext::upload_clipped_text(unsigned target, const wxSize& render_size) {
    const int h_align = config_.get_int(cachedtext_frame_section, "text_Halignment", 1);
    const int v_align = config_.get_int(cachedtext_frame_section, "text_Valignment", 1);
    const int anchor_x = config_.get_int(cachedtext_frame_section, "text_anchorH", 0);
    const int anchor_y = config_.get_int(cachedtext_frame_section, "text_anchorV", 0);
    const int frame_w = render_size.GetWidth();
    const int frame_h = render_size.GetHeight();
    const int bitmap_w = bitmap_width_;
    const int bitmap_h = bitmap_height_;

    // Here y 0 is the bottom row. With a 1920 x 1080 frame, a 400 x 100 bitmap and anchors of 0,
    // v_align 0 gives y0 980 (top), 1 gives 0 (bottom) and 2 gives 490 (middle). A positive
    // anchor_y moves the text down from the top setting and up in the other two.
    int y0 = 0;
    if (v_align == 0) y0 = frame_h - bitmap_h - anchor_y;
    if (v_align == 1) y0 = anchor_y;
    if (v_align == 2) y0 = anchor_y + frame_h / 2 - bitmap_h / 2;
    // With the same sizes h_align 0 gives x0 0, 1 gives 760 and 2 gives 1520; a positive anchor_x
    // moves the text right in all three.
    int x0 = 0;
    if (h_align == 0) x0 = anchor_x;
    if (h_align == 1) x0 = frame_w / 2 + anchor_x - bitmap_w / 2;
    if (h_align == 2) x0 = frame_w + anchor_x - bitmap_w;

    // What lies outside the frame is cut, as glTexSubImage2D rejects a rectangle that leaves the
    // texture. With y0 -30 and 100 rows, 30 are skipped, y is 0 and 70 remain; with y0 1040 in a
    // frame of 1080, 40 remain.
    const int skipped_rows = std::max(-y0, 0);
    const int y = std::max(y0, 0);
    int rows = bitmap_h - skipped_rows;
    if (y + rows > frame_h) rows = frame_h - y;
    const int skipped_columns = std::max(-x0, 0);
    const int x = std::max(x0, 0);
    int columns = bitmap_w - skipped_columns;
    if (x + columns > frame_w) columns = frame_w - x;
    // A text wholly outside the frame gives zero or negative counts; uploaded_ then stays false
    // and prepare_frame leaves out the outline pass.
    if (bitmap_w <= 0 || rows <= 0 || columns <= 0 || !pixels_) return;

    glBindTexture(GL_TEXTURE_2D, target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is that of the whole bitmap, so that GL steps over the columns that were cut.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap_w);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipped_columns);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipped_rows);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.get());
    // These settings belong to the context; left as they are, they would shift later uploads by
    // other code.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    uploaded_ = true;
}

void kvn_cachedtext::draw_outline_pass() {
    kvn_glslproxy* program = cachedtext_outline_program();
    if (program == nullptr) return;
    if (!cachedtext_shared.framebuffer) cachedtext_shared.framebuffer = std::make_unique<FramebufferObject>();
    FramebufferObject& framebuffer = *cachedtext_shared.framebuffer;
    framebuffer.bind();
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cachedtext_shared.output, 0, 0);

    // The state this pass changes is read first and put back at the end, because other drawing
    // uses the same context.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear_colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    GLint active_texture = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);

    const wxSize stored = cachedtext_shared.size;
    glViewport(0, 0, stored.GetWidth(), stored.GetHeight());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const auto outline_colour = colour_to_rgba_floats(get_default_outline(config_));
    // The setting counts quarters: 1 gives 0.25 and 4 gives 1.0.
    const float width = static_cast<float>(config_.get_int(cachedtext_frame_section, "outline_width", 1)) * 0.25f;
    // glUniform calls act on the program in use, so this must come before them.
    program->use(true);
    glUniform2i(program->get_uniform_location("rendersize", true), stored.GetWidth(), stored.GetHeight());
    glUniform1f(program->get_uniform_location("outline_width", true), width);
    glUniform4f(program->get_uniform_location("outline_color", true), outline_colour[0], outline_colour[1],
                outline_colour[2], outline_colour[3]);
    glUniform1i(program->get_uniform_location("input_texture", true), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, cachedtext_shared.work);
    cachedtext_quad();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!texturing) glDisable(GL_TEXTURE_2D);
    glActiveTexture(static_cast<GLenum>(active_texture));
    program->use(false);

    // Each matrix stack is popped in its own mode, to match the two pushes; the mode is left at
    // modelview.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (blend) glEnable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    framebuffer.unbind_attachment(GL_COLOR_ATTACHMENT0);
    framebuffer.unbind();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
