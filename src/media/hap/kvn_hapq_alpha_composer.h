#pragma once
// Hap Q Alpha frames on the decode thread: the scaled YCoCg colour texture
// and the one-channel alpha texture of a frame are unpacked into textures of
// their own, drawn together through the composition program into an RGBA
// picture, and read back into the frame's pixel buffer. Rows stay as stored,
// top row first.
//
// Threads: made on the GUI thread (the program is built there and shared);
// prepare, compose and release run on the decode thread with its GL context
// current.

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "media/hap/kvn_hap_plane_decoder.h"

class kvn_hap_decode_pool;

class kvn_hapq_alpha_composer {
public:
    // `program`: the linked composition program (shaders/media/
    // hapqalpha_decode), whose samplers are "cocgsy_slot" and "alpha_slot".
    kvn_hapq_alpha_composer(kvn_hap_decode_pool& pool, int width, int height, GLuint program);
    ~kvn_hapq_alpha_composer();
    kvn_hapq_alpha_composer(const kvn_hapq_alpha_composer&) = delete;
    kvn_hapq_alpha_composer& operator=(const kvn_hapq_alpha_composer&) = delete;

    // The textures and the framebuffer; false when the framebuffer is
    // incomplete.
    bool prepare();
    // The frame's two textures composed into `pixel_buffer` (width x height
    // x 4 bytes, RGBA). A texture that does not decode keeps the content it
    // had; false when neither decoded.
    bool compose(const std::uint8_t* packet, std::uint32_t packet_size, GLuint pixel_buffer);
    // Deletes the GL objects of prepare.
    void release();

private:
    GLuint compressed_texture(GLenum format, std::size_t bytes);

    int width;
    int height;
    GLuint program;
    kvn_hap_plane_decoder planes;
    GLuint colour = 0;
    GLuint alpha = 0;
    GLuint target = 0;
    GLuint framebuffer = 0;
};
