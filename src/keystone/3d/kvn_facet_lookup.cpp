/*
 * Turns the slot assignments into a byte image, one byte per facet, and copies it into the lookup
 * texture.
 */
#include "keystone/3d/kvn_facet_lookup.h"

#include <cstring>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"

int kvn_facet_lookup::fill(const t_facet_assignments& assignments, std::uint8_t* block) {
    std::memset(block, 0, byte_count);
    int too_many = 0;
    for (const auto& [slot, facets] : assignments) {
        for (const int facet : facets) {
            if (facet > max_facet) {
                KVN_INFO(
                    wxString("M007: Object has too many polygons for facet selection. Please optimize model. (<1048576 "
                             "triangles)"));
                ++too_many;
            } else if (facet >= 0) {  // a negative index from a damaged file names no facet
                // Facet 5000 lands in byte 5000: row 2, texel 226, channel 0. Slots are visited in
                // ascending order, so a facet listed twice would keep the higher one.
                block[facet] = static_cast<std::uint8_t>(slot);
            }
        }
    }
    return too_many;
}

bool kvn_facet_lookup::upload(GLuint texture, const t_facet_assignments& assignments) {
    auto* block = static_cast<std::uint8_t*>(heap_cachemalloc(byte_count));
    if (block == nullptr) return false;
    fill(assignments, block);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A row is 512 * 4 = 2048 bytes, a multiple of the alignment, so the block needs no row
    // padding. GL has read the block when the call returns, so it can be freed.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, edge_size, edge_size, GL_RGBA, GL_UNSIGNED_BYTE, block);
    glBindTexture(GL_TEXTURE_2D, 0);
    heap_cachefree(block);
    return true;
}
