#include "render/kvn_render.h"

#include <GL/glew.h>

#include <utility>

namespace {
kvn_render::output_texture_binder& binder() {
    static kvn_render::output_texture_binder installed;
    return installed;
}
}  // namespace

void kvn_render::bind_output_texture(bool final_output) {
    if (binder()) {
        binder()(final_output);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void kvn_render::set_output_texture_binder(output_texture_binder replacement) { binder() = std::move(replacement); }
