#pragma once
// Unpacks one texture of a HAP frame on the decode thread (whose own GL
// context is current) and replaces the whole of a compressed texture with it.

#include <GL/glew.h>

#include <cstdint>
#include <vector>

class kvn_hap_decode_pool;

class kvn_hap_plane_decoder {
public:
    // `scratch_bytes`: the largest texture of a frame.
    kvn_hap_plane_decoder(kvn_hap_decode_pool& pool, int width, int height, std::size_t scratch_bytes);

    // Texture `plane` (0 or 1) of the packet into `texture`, which already
    // has storage of the frame's size in `internal_format`, on texture unit
    // `plane`. A frame that does not decode leaves the texture as it was;
    // false then.
    bool decode_plane(const std::uint8_t* packet, std::uint32_t packet_size, unsigned int plane, GLuint texture,
                      GLenum internal_format);

private:
    kvn_hap_decode_pool& pool;
    int width;
    int height;
    std::vector<std::uint8_t> scratch;
};
