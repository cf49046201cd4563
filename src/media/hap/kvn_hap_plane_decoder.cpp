/*
 * Unpacks a texture into the scratch buffer, with its chunks handed to the pool, and uploads the
 * block data from there. The scratch is reused by every call, so calls on one decoder must not
 * overlap.
 */
#include "media/hap/kvn_hap_plane_decoder.h"

#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"

kvn_hap_plane_decoder::kvn_hap_plane_decoder(kvn_hap_decode_pool& pool, int width, int height,
                                             std::size_t scratch_bytes)
    : pool(pool), width(width), height(height), scratch(scratch_bytes) {}

bool kvn_hap_plane_decoder::decode_plane(const std::uint8_t* packet, std::uint32_t packet_size, unsigned int plane,
                                         GLuint texture, GLenum internal_format) {
    std::size_t used = 0;
    unsigned int format = 0;
    const unsigned int result = HapDecode(packet, packet_size, plane, &kvn_hap_decode_pool::hap_decode_chunks_in_pool,
                                          &pool, scratch.data(), scratch.size(), &used, &format);
    // Leaving before any GL call is what keeps the old picture and bindings.
    if (result != hap_result_ok) return false;
    glActiveTexture(GL_TEXTURE0 + plane);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL requires the byte count to match the size and format exactly.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, internal_format, static_cast<GLsizei>(used),
                              scratch.data());
    return true;
}
