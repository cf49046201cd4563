/*
 * Saves the scissor state on construction, optionally narrows it, and puts it back on destruction.
 * Nested scopes must end in reverse order, since each restores what it found.
 */
#include "foundation/gl/kvn_gl_scissor_scope.h"

#include "foundation/gl/kvn_gl_scissor.h"

// saved_ is chosen by was_enabled_, which is declared before it and so is initialised first.
gl_scissor_scope::gl_scissor_scope()
    : was_enabled_(is_scissor_enabled()), saved_(was_enabled_ ? get_scissor_rect() : kvn_gl_area{}) {}

gl_scissor_scope::gl_scissor_scope(const kvn_rect& corners) : gl_scissor_scope() {
    kvn_rect narrowed = corners;
    if (was_enabled_) {
        // A current x range of 0..100 and corners of 50..150 give 50..100, sent below as x 50,
        // width 50.
        narrowed = corners.intersection(get_scissor_corners());
    } else {
        enable_scissor_test();
    }
    set_scissor_rect(narrowed.x1, narrowed.y1, narrowed.x2 - narrowed.x1, narrowed.y2 - narrowed.y1);
}

gl_scissor_scope::~gl_scissor_scope() { restore_scissor_state(); }

void gl_scissor_scope::restore_scissor_state() {
    if (was_enabled_) {
        enable_scissor_test();
        set_scissor_rect(saved_.x, saved_.y, saved_.width, saved_.height);
        return;
    }
    disable_scissor_to_canvas();
}

// The class cannot be copied; the result is built directly in the caller's variable, so the
// restore runs once.
gl_scissor_scope save_scissor_state() { return gl_scissor_scope(); }

gl_scissor_scope push_scissor_intersection(const kvn_rect& corners) { return gl_scissor_scope(corners); }
