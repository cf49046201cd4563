// A GL framebuffer object, and the process-wide binding stack through
// which every framebuffer of the program is bound: a render pass binds its
// framebuffer and afterwards returns to whatever was bound before. The top
// of the stack is the framebuffer last bound to GL_FRAMEBUFFER here; 0 is
// the window's framebuffer.
//
// GUI thread only, with the program's GL context current. GL errors and
// incomplete framebuffers are not checked.
#pragma once
#include <GL/glew.h>

class FramebufferObject {
public:
    // Generates the name, resets the binding stack to the window's
    // framebuffer, and binds the new framebuffer once (which creates it).
    FramebufferObject();
    virtual ~FramebufferObject();  // glDeleteFramebuffers
    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;

    // Attachments: glFramebufferTexture1D/3D for those targets, 2D for
    // every other one (2D, rectangle, cube faces); z_slice only for 3D.
    virtual void attach_texture(GLenum attachment, GLenum target, GLuint texture, GLint mip_level, GLint z_slice);
    virtual void attach_renderbuffer(GLenum attachment, GLuint renderbuffer);
    // Detaches whatever is attached at the point; an empty point stays as it is.
    void unbind_attachment(GLenum attachment);

    // Binds and pushes the framebuffer unless it is already the top.
    void bind();
    // Pops the top and binds the new top when it differs from this one
    // (the window's framebuffer when the stack runs empty).
    void unbind();
    // Resets the stack to the window's framebuffer and binds it.
    static void bind_default();

    // glGetFramebufferAttachmentParameteriv. Type and name are 0 while the
    // framebuffer has no attachment at all.
    GLint get_attached_type(GLenum attachment);
    GLint get_attached_id(GLenum attachment);
    GLint get_attached_mip_level(GLenum attachment);
    GLint get_attached_cube_face(GLenum attachment);
    GLint get_attached_z_slice(GLenum attachment);

    GLuint get_id() const { return id_; }
    static GLint get_max_color_attachments();
    static GLuint generate_id();
    // The attach call of attach_texture on whatever framebuffer is bound.
    static void framebuffer_texture(GLenum attachment, GLenum target, GLuint texture, GLint mip_level, GLint z_slice);

private:
    // Around every operation: act on this framebuffer, then bind what was
    // bound before.
    void guarded_bind();
    void guarded_unbind();
    GLint attachment_parameter(GLenum attachment, GLenum parameter);
    bool has_no_attachment();

    GLuint id_ = 0;
};
