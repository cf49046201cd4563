// kvn_obj_file_reader: reads a mesh in the OBJ text format into plain data,
// shape by shape, ready for one vertex and one index buffer.
//
// The text is parsed by tinyobjloader from memory: "v", "vn", "vt", "f" with
// 1-based or negative references (counted back from the end of the list so
// far) and "o"/"g", each of which starts a new shape. Faces are cut into a
// fan of triangles here. Material libraries and every other file the text
// names are never opened, so the material list stays empty.
//
// Every shape's vertices are the distinct reference triples of its faces, in
// first-use order; its indices count from its own first vertex. When any
// face of the file has normals (texture coordinates), every vertex of every
// shape gets one, zero where its face gave none, so that all normals (all
// texture coordinates) line up with the positions across shapes.
//
// Reading defensively: a file larger than the size cap, or one that cannot
// be read, gives no shapes and an error text; text the loader refuses (a
// zero reference) gives no shapes and the loader's own text. A face that
// refers outside its lists or has fewer than three corners is left out and
// named in the warning text, beside the loader's own warnings; numbers that
// are not finite read as 0. Faces beyond the index cap are left out with a
// warning. No state; any thread.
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
    // Faces left out named one by one; further ones are counted.
    static constexpr std::size_t max_warning_lines = 10;

    // Reads the file at path (a narrow, UTF-8 path).
    static kvn_obj_file_contents read(const std::string& path);

    // Reads OBJ text.
    static kvn_obj_file_contents parse(std::string_view text);
};
