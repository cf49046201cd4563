// A GL renderbuffer object (depth or colour storage of a framebuffer).
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

class Renderbuffer {
public:
    Renderbuffer();  // generates the name, no storage yet
    Renderbuffer(GLenum internal_format, int width, int height);
    ~Renderbuffer();  // glDeleteRenderbuffers
    Renderbuffer(const Renderbuffer&) = delete;
    Renderbuffer& operator=(const Renderbuffer&) = delete;

    // Allocates the storage. A size above GL_MAX_RENDERBUFFER_SIZE writes
    // "Size too big" to standard error and allocates nothing. Leaves
    // renderbuffer 0 bound when it had to bind this one.
    void set(GLenum internal_format, int width, int height);

    void bind();    // glBindRenderbuffer(GL_RENDERBUFFER, id)
    void unbind();  // glBindRenderbuffer(GL_RENDERBUFFER, 0)

    GLuint get_id() const { return id_; }
    static GLint get_max_size();
    static GLuint create_id();

private:
    GLuint id_ = 0;
};
