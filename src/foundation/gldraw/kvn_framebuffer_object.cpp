/*
 * Wraps one framebuffer object and records bindings in a stack shared by all instances. Operations
 * on an object run between guarded_bind and guarded_unbind, which push and pop one entry each, so
 * they can nest and leave the earlier binding in place. The public bind pushes only when the
 * object is not yet on top. The stack knows only the bindings made through this class, so a direct
 * glBindFramebuffer elsewhere would make it skip calls that are needed.
 */
#include "foundation/gldraw/kvn_framebuffer_object.h"

#include <deque>
#include <iostream>

namespace {

std::deque<GLuint>& binding_stack() {
    static std::deque<GLuint> stack;
    return stack;
}

// Pops the top and binds the new top unless it is id.
void pop_binding(GLuint id) {
    std::deque<GLuint>& stack = binding_stack();
    if (!stack.empty()) stack.pop_back();
    const GLuint top = stack.empty() ? 0 : stack.back();
    // Takes id to be what GL has bound now: if the new top is the same id, no call is needed. An
    // empty stack binds the window's framebuffer.
    if (top != id || stack.empty()) glBindFramebuffer(GL_FRAMEBUFFER, top);
}

bool is_top(GLuint id) { return !binding_stack().empty() && binding_stack().back() == id; }

}  // namespace

FramebufferObject::FramebufferObject() : id_(generate_id()) {
    // Drops the entries of any pass in progress, so construct objects outside a pass. The pair
    // below then binds the new name and returns to 0.
    bind_default();
    guarded_bind();
    guarded_unbind();
}

FramebufferObject::~FramebufferObject() { glDeleteFramebuffers(1, &id_); }

void FramebufferObject::bind() {
    // Nothing is pushed here, so an unbind after this call would pop the entry of the earlier
    // bind.
    if (is_top(id_)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, id_);
    binding_stack().push_back(id_);
}

void FramebufferObject::unbind() { pop_binding(id_); }

void FramebufferObject::bind_default() {
    binding_stack().assign(1, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FramebufferObject::guarded_bind() {
    if (!is_top(id_)) glBindFramebuffer(GL_FRAMEBUFFER, id_);
    // Pushed even when the id is already on top, so that the matching guarded_unbind removes this
    // entry and not the caller's.
    binding_stack().push_back(id_);
}

void FramebufferObject::guarded_unbind() { pop_binding(id_); }

void FramebufferObject::framebuffer_texture(GLenum attachment, GLenum target, GLuint texture, GLint mip_level,
                                            GLint z_slice) {
    if (target == GL_TEXTURE_1D) {
        glFramebufferTexture1D(GL_FRAMEBUFFER, attachment, target, texture, mip_level);
    } else if (target == GL_TEXTURE_3D) {
        glFramebufferTexture3D(GL_FRAMEBUFFER, attachment, target, texture, mip_level, z_slice);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, mip_level);
    }
}

void FramebufferObject::attach_texture(GLenum attachment, GLenum target, GLuint texture, GLint mip_level,
                                       GLint z_slice) {
    guarded_bind();
    framebuffer_texture(attachment, target, texture, mip_level, z_slice);
    guarded_unbind();
}

void FramebufferObject::attach_renderbuffer(GLenum attachment, GLuint renderbuffer) {
    guarded_bind();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    guarded_unbind();
}

void FramebufferObject::unbind_attachment(GLenum attachment) {
    // The calls below nest their own pairs: with id 5 the stack goes from 0 to 0, 5, then 0, 5, 5
    // and back to 0, 5 without another GL bind. The last unbind returns to 0.
    guarded_bind();
    switch (get_attached_type(attachment)) {
        // Also the case for a framebuffer with no attachment at all, where get_attached_type
        // returns 0, the value of GL_NONE.
        case GL_NONE: break;
        // Attaching texture 0 detaches, and GL then ignores the texture target, so this also
        // serves 3D, rectangle and cube face textures.
        case GL_TEXTURE: attach_texture(attachment, GL_TEXTURE_2D, 0, 0, 0); break;
        case GL_RENDERBUFFER: attach_renderbuffer(attachment, 0); break;
        default: std::cerr << "FramebufferObject::unbind_attachment ERROR: Unknown attached resource type\n"; break;
    }
    guarded_unbind();
}

GLint FramebufferObject::attachment_parameter(GLenum attachment, GLenum parameter) {
    guarded_bind();
    // Remains the result if GL rejects the query, since a failed call writes nothing.
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
    guarded_unbind();
    return value;
}

bool FramebufferObject::has_no_attachment() {
    guarded_bind();
    // True for this one status only; a framebuffer that is incomplete for another reason counts as
    // having an attachment.
    const bool missing = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT;
    guarded_unbind();
    return missing;
}

GLint FramebufferObject::get_attached_type(GLenum attachment) {
    if (has_no_attachment()) return 0;
    return attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
}

GLint FramebufferObject::get_attached_id(GLenum attachment) {
    if (has_no_attachment()) return 0;
    return attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
}

GLint FramebufferObject::get_attached_mip_level(GLenum attachment) {
    // There is no check for an empty framebuffer here: without a texture at the point GL raises an
    // error and the result is 0.
    return attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL);
}

GLint FramebufferObject::get_attached_cube_face(GLenum attachment) {
    return attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE);
}

GLint FramebufferObject::get_attached_z_slice(GLenum attachment) {
    return attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER);
}

GLint FramebufferObject::get_max_color_attachments() {
    GLint count = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &count);
    return count;
}

GLuint FramebufferObject::generate_id() {
    // glGenFramebuffers only reserves a name; the object comes into being at its first bind, which
    // the constructor does. Other callers must delete the name themselves.
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
}
