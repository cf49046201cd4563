/*
 * Renders the mapping through a single framebuffer object whose colour attachment is swapped from
 * stage to stage. prepare() comes first, because the stages use the framebuffer and textures it
 * makes. begin_elements() and end_elements() then bracket the element drawing, the dome, result
 * and target stages follow, and finish() closes the pass. Those later stages do not bind the
 * framebuffer themselves: they build on the binding that begin_elements() makes and end_elements()
 * restores. They also share the GL clear colour, which begin_target() uses as it finds it.
 */
#include "keystone/outputs/kvn_keystone2_output_pass.h"

#include <algorithm>

#include <wx/string.h>

#include "foundation/config/kvn_config.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr const char* output_pass_samples_section = "/performance/";
constexpr const char* output_pass_samples_key = "keystone_multisampling_size";

// Storage is GL_RGBA whatever source_format says, since that argument only describes client pixels
// and the null pointer supplies none. The contents stay undefined until a stage clears them.
// Rectangle textures have no mipmaps and no repeating wrap, hence the plain linear filter and edge
// clamping.
void output_pass_define_rectangle(GLuint texture, int width, int height, GLenum source_format) {
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, width, height, 0, source_format, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}

}  // namespace

kvn_keystone2_output_pass::kvn_keystone2_output_pass(kvn_config& config) : config_(config) {}

// Names are deleted only when nonzero, so a pass that was never prepared makes no GL call here.
kvn_keystone2_output_pass::~kvn_keystone2_output_pass() {
    release_multisample();
    if (element_texture_ != 0) glDeleteTextures(1, &element_texture_);
    if (result_texture_ != 0) glDeleteTextures(1, &result_texture_);
}

void kvn_keystone2_output_pass::take_sample_count() {
    if (sample_count_ >= 0) return;
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const int asked = config_.get_int(output_pass_samples_section, output_pass_samples_key, 0);
    // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when its
    // bounds cross. With a limit of 8, a setting of 16 becomes 8 and one of -2 becomes 0.
    sample_count_ = std::clamp(asked, 0, std::max(0, static_cast<int>(max_samples)));
    config_.set_int(output_pass_samples_section, output_pass_samples_key, sample_count_);
}

void kvn_keystone2_output_pass::prepare(int width, int height) {
    // Must precede allocate(), which reads sample_count_ to decide whether multisample storage is
    // needed.
    take_sample_count();
    if (!framebuffer_) framebuffer_ = std::make_unique<FramebufferObject>();
    if (element_texture_ == 0) glGenTextures(1, &element_texture_);
    if (result_texture_ == 0) glGenTextures(1, &result_texture_);
    // The stored size starts at 0 x 0, so the first real size always allocates. Later calls with
    // the same size stop here and keep the textures' names and contents.
    if (width == width_ && height == height_) return;
    allocate(width, height);
}

void kvn_keystone2_output_pass::allocate(int width, int height) {
    output_pass_define_rectangle(element_texture_, width, height, GL_RGBA);
    output_pass_define_rectangle(result_texture_, width, height, GL_BGRA);
    width_ = width;
    height_ = height;
    ++allocations_;
    if (sample_count_ > 0) allocate_multisample(width, height);
}

void kvn_keystone2_output_pass::release_multisample() {
    if (multisample_colour_ != 0) glDeleteRenderbuffers(1, &multisample_colour_);
    if (multisample_depth_ != 0) glDeleteRenderbuffers(1, &multisample_depth_);
    if (multisample_framebuffer_ != 0) glDeleteFramebuffers(1, &multisample_framebuffer_);
    multisample_colour_ = multisample_depth_ = multisample_framebuffer_ = 0;
    multisample_complete_ = false;
}

void kvn_keystone2_output_pass::allocate_multisample(int width, int height) {
    // The old renderbuffers have the old size, so they go before new names overwrite the members;
    // otherwise the old names would leak.
    release_multisample();
    GLint previous_draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw);
    glGenFramebuffers(1, &multisample_framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, multisample_framebuffer_);
    glGenRenderbuffers(1, &multisample_colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, multisample_colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, sample_count_, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &multisample_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, multisample_depth_);
    // Depth uses the same sample count as colour: a framebuffer whose attachments differ in
    // samples is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, sample_count_, GL_DEPTH_COMPONENT, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, multisample_colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, multisample_depth_);
    multisample_complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Back to what was bound: an incomplete framebuffer never stays bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_draw));
    // The objects are kept even when incomplete, but multisampling() now answers false, so
    // begin_elements() and end_elements() both take the plain path until the next size change.
    if (!multisample_complete_) {
        KVN_INFO(wxString::Format("keystone multisampling (%d samples) is not available at %d x %d: plain mapping pass",
                                  sample_count_, width, height));
    }
}

void kvn_keystone2_output_pass::begin_elements() {
    framebuffer_->bind();
    framebuffer_->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, element_texture_, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Transparent black wherever no element draws, whatever the caller's
    // clear colour.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // On the plain path the elements draw straight into the element texture bound above.
    if (!multisampling()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, multisample_framebuffer_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_MULTISAMPLE);
    // Turns each fragment's alpha into a share of covered samples, so transparent element edges
    // are smoothed by the resolve. end_elements() switches it off again, or it would affect the
    // later stages.
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void kvn_keystone2_output_pass::end_elements() {
    if (multisampling()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample_framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_->get_id());
        // A multisample resolve needs source and destination rectangles of equal size, so both
        // span the full storage. prepare() must therefore not change the size between
        // begin_elements() and end_elements().
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The blit left separate read and draw bindings; this joins them again on the framebuffer
        // object the next stage attaches to.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->get_id());
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_MULTISAMPLE);
    }
}

void kvn_keystone2_output_pass::begin_dome(GLuint texture) {
    framebuffer_->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, texture, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, width_, height_);
}

void kvn_keystone2_output_pass::begin_result() {
    framebuffer_->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, result_texture_, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Resets the clear colour to transparent, because begin_target() clears without setting one
    // and would otherwise inherit the opaque black.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, width_, height_);
}

void kvn_keystone2_output_pass::begin_target(GLuint target) {
    framebuffer_->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void kvn_keystone2_output_pass::finish() {
    // The attachment is dropped before the unbind, so the caller's target does not stay attached
    // between passes.
    framebuffer_->unbind_attachment(GL_COLOR_ATTACHMENT0);
    framebuffer_->unbind();
}

kvn_glslproxy* kvn_keystone2_output_pass::bitmask_program() {
    if (bitmask_program_) return bitmask_program_.get();
    if (program_failed_) return nullptr;
    auto program = std::make_shared<kvn_glslproxy>();
    if (!program->load("kvn_keystone2::kvn_keystone2", "shaders/keystone_bitmask.vert",
                       "shaders/keystone_bitmask.frag")) {
        // The failure is remembered, so later calls return null at once instead of loading the
        // shaders and logging the error every frame.
        program_failed_ = true;
        KVN_ERROR("The keystone bitmask program could not be built: the mapping is shown without its mask");
        return nullptr;
    }
    bitmask_program_ = std::move(program);
    return bitmask_program_.get();
}
