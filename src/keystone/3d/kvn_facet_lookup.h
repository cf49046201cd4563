// The facet lookup image of a 3D element: which content slot each triangle
// of its model shows. One byte a facet, four facets a texel of a 512 x 512
// RGBA texture in row order: facet f is byte f, texel ((f mod 2048) / 4,
// f / 2048), channel f mod 4. A facet in no slot keeps 0 and shows slot 0.
// The output and facet-view programs read it back the same way
// (shaders/keystone3D_output.frag, keystone3D_facet_render.frag).
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

// Facet indices by slot: a facet belongs to at most one slot.
using t_facet_assignments = std::map<int, std::set<int>>;

class kvn_facet_lookup {
public:
    static constexpr int edge_size = 512;
    static constexpr std::size_t byte_count = static_cast<std::size_t>(edge_size) * edge_size * 4;
    static constexpr int max_facet = static_cast<int>(byte_count) - 1;

    // Writes the slots of assignments into block (byte_count bytes, all
    // cleared first). Each assigned facet beyond max_facet is logged as
    // M007 and shows slot 0; returns how many were.
    static int fill(const t_facet_assignments& assignments, std::uint8_t* block);

    // Fills a block from the heap cache and uploads it into texture (512 x
    // 512 GL_RGBA, GL_UNSIGNED_BYTE, level 0). Without a block the texture
    // keeps its content and false comes back. Leaves texture 0 bound.
    static bool upload(GLuint texture, const t_facet_assignments& assignments);
};
