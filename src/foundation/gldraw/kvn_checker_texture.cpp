/*
 * Holds one texture name between setter and getter. 0 means none, so registering 0 makes the
 * getter throw again; the texture itself is neither created nor deleted here.
 */
#include "foundation/gldraw/kvn_checker_texture.h"

#include <stdexcept>

namespace {

GLuint& registered_texture() {
    static GLuint texture = 0;
    return texture;
}

}  // namespace

void set_media_checker_texture(GLuint texture) { registered_texture() = texture; }

GLuint media_checker_texture() {
    const GLuint texture = registered_texture();
    if (texture == 0)
        throw std::logic_error("media_checker_texture: the media cache has registered no checker texture");
    return texture;
}
