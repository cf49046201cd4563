/*
 * Owns one GL renderbuffer name from construction to destruction; storage is attached separately
 * and can be replaced by a later call to set.
 */
#include "foundation/gldraw/kvn_renderbuffer.h"

#include <iostream>

Renderbuffer::Renderbuffer() : id_(create_id()) {}

// The name exists before the size is checked, so a refused size still leaves an object with a
// valid name but no storage.
Renderbuffer::Renderbuffer(GLenum internal_format, int width, int height) : id_(create_id()) {
    set(internal_format, width, height);
}

Renderbuffer::~Renderbuffer() { glDeleteRenderbuffers(1, &id_); }

void Renderbuffer::set(GLenum internal_format, int width, int height) {
    const GLint max = get_max_size();
    // A size equal to the limit passes. On refusal, storage from an earlier call stays as it was.
    if (max < width || max < height) {
        std::cerr << "Renderbuffer::Renderbuffer() ERROR:\n\t"
                  << "Size too big (" << width << ", " << height << ")\n";
        return;
    }
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    // glRenderbufferStorage works on the bound renderbuffer. If this one is bound already, it
    // stays bound; a different one bound before is not put back.
    const bool rebind = static_cast<GLuint>(bound) != id_;
    if (rebind) glBindRenderbuffer(GL_RENDERBUFFER, id_);
    glRenderbufferStorage(GL_RENDERBUFFER, internal_format, width, height);
    if (rebind) glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void Renderbuffer::bind() { glBindRenderbuffer(GL_RENDERBUFFER, id_); }

void Renderbuffer::unbind() { glBindRenderbuffer(GL_RENDERBUFFER, 0); }

GLint Renderbuffer::get_max_size() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &size);
    return size;
}

// The caller owns the returned name and has to delete it, as the destructor does for id_.
GLuint Renderbuffer::create_id() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
}
