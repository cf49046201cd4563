// One texture the pool has made: its description, the usage tag of its
// last acquisition and its storage bytes. Private to the texture pool.
#pragma once
#include <GL/glew.h>

#include <cstdint>

struct kvn_texture_pool_record {
    int width = 0;
    int height = 0;
    int usage_tag = 0;  // the tag of the last acquisition; 0 after an explicit release
    int kind = 0;       // kvn_texture_kind
    GLenum format = 0;  // the format the caller asked for
    GLuint texture = 0;

    bool matches(int wanted_width, int wanted_height, int wanted_kind, GLenum wanted_format) const {
        return width == wanted_width && height == wanted_height && kind == wanted_kind && format == wanted_format;
    }
};

// Storage bytes: the block-compressed size for the DXT kinds; for
// uncompressed textures 3 bytes a pixel for GL_RGB and GL_BGR, 4 for
// GL_RGBA, GL_RGBA8 and GL_BGRA, 0 for any other format.
std::int64_t pooled_record_bytes(const kvn_texture_pool_record& record);
