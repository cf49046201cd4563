#include "foundation/gl/kvn_gl_buffer_scopes.h"

#include <vector>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_shadow.h"

namespace {

// What differs between the read and the draw buffer.
struct buffer_kind {
    std::vector<GLenum> kvn_gl_shadow::*stack;
    GLenum query;
    decltype(kvn_gl_api::ReadBuffer) kvn_gl_api::*select;
};

constexpr buffer_kind read_kind{&kvn_gl_shadow::read_buffers, GL_READ_BUFFER, &kvn_gl_api::ReadBuffer};
constexpr buffer_kind draw_kind{&kvn_gl_shadow::draw_buffers, GL_DRAW_BUFFER, &kvn_gl_api::DrawBuffer};

void push_buffer(const buffer_kind& kind, GLenum buffer) {
    std::vector<GLenum>& stack = gl_shadow().*kind.stack;
    if (stack.empty()) {
        GLint current = 0;
        kvn_gl.GetIntegerv(kind.query, &current);
        stack.push_back(static_cast<GLenum>(current));
    }
    stack.push_back(buffer);
    (kvn_gl.*kind.select)(buffer);
}

// A pop with only the base left would select nothing sensible: the base
// stays, and GL is set to it again.
void pop_buffer(const buffer_kind& kind) {
    std::vector<GLenum>& stack = gl_shadow().*kind.stack;
    if (stack.empty()) return;
    if (stack.size() > 1) stack.pop_back();
    (kvn_gl.*kind.select)(stack.back());
}

}  // namespace

void push_read_buffer(GLenum buffer) { push_buffer(read_kind, buffer); }

void pop_read_buffer() { pop_buffer(read_kind); }

void push_draw_buffer(GLenum buffer) { push_buffer(draw_kind, buffer); }

void pop_draw_buffer() { pop_buffer(draw_kind); }
