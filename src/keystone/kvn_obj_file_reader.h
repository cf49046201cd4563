// kvn_obj_file_reader: reads a mesh in the OBJ text format into plain data,
// shape by shape, ready for one vertex and one index buffer.
//
// Understood: "v" (x y z, a fourth weight is ignored), "vn", "vt" (u v, a
// third coordinate is ignored), "f" with 1-based or negative (counted back
// from the end of the list so far) references "v", "v/vt", "v//vn" and
// "v/vt/vn", polygons cut into a fan of triangles, and "o"/"g", each of which
// starts a new shape. "usemtl" names are kept as the material list; material
// libraries and every other file the text names are never opened. Other
// keywords and comments are skipped.
//
// Every shape's vertices are the distinct reference triples of its faces, in
// first-use order; its indices count from its own first vertex. When any
// face of the file has normals (texture coordinates), every vertex of every
// shape gets one, zero where its face gave none, so that all normals (all
// texture coordinates) line up with the positions across shapes.
//
// Reading defensively: a file larger than the size cap, or one that cannot
// be read, gives no shapes and an error text; a line that does not parse
// (a bad number, a reference outside its list, a face of fewer than three
// corners) is left out and named in the warning text, and reading goes on;
// numbers that are not finite read as 0. Faces beyond the index cap are left
// out with a warning. No state; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct kvn_obj_mesh {
    std::vector<float> positions;        // 3 a vertex
    std::vector<float> normals;          // 3 a vertex, or empty
    std::vector<float> texcoords;        // 2 a vertex, or empty
    std::vector<std::uint32_t> indices;  // 3 a triangle, relative to this shape
};

struct kvn_obj_shape {
    std::string name;
    kvn_obj_mesh mesh;
};

struct kvn_obj_material {
    std::string name;
};

struct kvn_obj_file_contents {
    std::vector<kvn_obj_shape> shapes;
    std::vector<kvn_obj_material> materials;
    // Errors and warnings, one a line; empty when the file read cleanly.
    std::string message;
};

class kvn_obj_file_reader {
public:
    // The largest file read: far above any model a projection surface needs.
    static constexpr std::uintmax_t max_file_bytes = 256u * 1024u * 1024u;
    // The most triangle indices of a whole model (256 MiB of indices).
    static constexpr std::size_t max_indices = 64u * 1024u * 1024u;
    // Warning lines named one by one; further ones are counted.
    static constexpr std::size_t max_warning_lines = 10;

    // Reads the file at path (a narrow, UTF-8 path).
    static kvn_obj_file_contents read(const std::string& path);

    // Reads OBJ text.
    static kvn_obj_file_contents parse(std::string_view text);
};
