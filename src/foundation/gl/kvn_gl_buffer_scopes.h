// Scoped selection of the read and the draw buffer, through two stacks.
// The first push after start-up puts GL's buffer of that moment at the
// bottom of its stack (one glGet in the program's life); each pop selects
// the buffer below again, so the outermost scope returns to that first
// buffer. GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

void push_read_buffer(GLenum buffer);  // glReadBuffer(buffer)
void pop_read_buffer();                // glReadBuffer(the buffer below)
void push_draw_buffer(GLenum buffer);  // glDrawBuffer(buffer)
void pop_draw_buffer();                // glDrawBuffer(the buffer below)

class gl_read_buffer_scope {
public:
    explicit gl_read_buffer_scope(GLenum buffer) { push_read_buffer(buffer); }
    ~gl_read_buffer_scope() { pop_read_buffer(); }
    gl_read_buffer_scope(const gl_read_buffer_scope&) = delete;
    gl_read_buffer_scope& operator=(const gl_read_buffer_scope&) = delete;
};

class gl_draw_buffer_scope {
public:
    explicit gl_draw_buffer_scope(GLenum buffer) { push_draw_buffer(buffer); }
    ~gl_draw_buffer_scope() { pop_draw_buffer(); }
    gl_draw_buffer_scope(const gl_draw_buffer_scope&) = delete;
    gl_draw_buffer_scope& operator=(const gl_draw_buffer_scope&) = delete;
};
