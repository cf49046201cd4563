/*
 * Reads an OBJ file into shapes, each with its own vertices and triangle indices. read checks the
 * size and fetches the bytes, parse hands them to tinyobjloader, and obj_shape_builder converts
 * the result. The builder checks face corners against the file's lists, cuts polygons into
 * triangles and merges corners that share position, texture coordinate and normal. Faces it cannot
 * use are left out and reported in the message while the rest is kept. Once all shapes are in,
 * normals and texture coordinates are padded, so that either every kept shape has them or none
 * has.
 */
#include "keystone/models/kvn_obj_file_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <tiny_obj_loader.h>

namespace {

// One corner of a face: 0-based list positions, -1 when not given.
struct obj_corner {
    long v = -1;
    long vt = -1;
    long vn = -1;
};

// Collects the warnings about faces left out: the first ones named, the
// rest counted.
class obj_warnings {
public:
    void add(const std::string& why) {
        // Counting goes on after lines are no longer kept, because text() needs the total: with a
        // limit of 20, 23 warnings would give 20 lines and "3 further faces left out".
        if (++count_ > kvn_obj_file_reader::max_warning_lines) return;
        text_ += why + "\n";
    }
    void add_text(const std::string& text) {
        // Does not touch the count, so the loader's text and the closing notes appear however many
        // faces were left out.
        if (!text.empty()) text_ += text + (text.back() == '\n' ? "" : "\n");
    }
    std::string text() const {
        std::string all = text_;
        if (count_ > kvn_obj_file_reader::max_warning_lines)
            all += std::to_string(count_ - kvn_obj_file_reader::max_warning_lines) + " further faces left out\n";
        if (!all.empty() && all.back() == '\n') all.pop_back();
        return all;
    }

private:
    std::string text_;
    std::size_t count_ = 0;
};

// Turns the loader's lists and faces into shapes of their own vertices.
class obj_shape_builder {
public:
    explicit obj_shape_builder(const tinyobj::attrib_t& attrib) : attrib_(attrib) {}
    kvn_obj_file_contents run(const std::vector<tinyobj::shape_t>& shapes, const std::string& loader_text);

private:
    void add_shape(const tinyobj::shape_t& shape);
    bool resolve(const tinyobj::index_t& index, obj_corner& corner) const;
    std::uint32_t shape_vertex(const obj_corner& corner);
    void finish_shape();
    void fill_missing_attributes();

    const tinyobj::attrib_t& attrib_;
    kvn_obj_file_contents out_;
    kvn_obj_shape shape_;
    // The shape's vertex of each reference triple, and whether it has a
    // normal and a texture coordinate of its own.
    std::map<std::tuple<long, long, long>, std::uint32_t> shape_vertices_;
    std::vector<bool> shape_has_normal_;
    std::vector<bool> shape_has_texcoord_;
    // Runs across all shapes and is not reset in finish_shape: the limit applies to the whole
    // model.
    std::size_t total_indices_ = 0;
    bool any_normals_ = false;
    bool any_texcoords_ = false;
    bool index_cap_reached_ = false;
    bool non_finite_ = false;
    obj_warnings warnings_;
};

kvn_obj_file_contents obj_shape_builder::run(const std::vector<tinyobj::shape_t>& shapes,
                                             const std::string& loader_text) {
    warnings_.add_text(loader_text);
    for (const tinyobj::shape_t& shape : shapes) add_shape(shape);
    // Has to wait for the last shape, which may be the first one with normals or texture
    // coordinates.
    fill_missing_attributes();
    if (non_finite_) warnings_.add_text("numbers that are not finite read as 0");
    if (index_cap_reached_)
        warnings_.add_text("the model has more than " + std::to_string(kvn_obj_file_reader::max_indices) +
                           " triangle corners; the faces beyond them are left out");
    out_.message = warnings_.text();
    // Moves the result out, so a builder serves for one run; parse makes a new one for each text.
    return std::move(out_);
}

// A finite value, or 0 (noted) when it is not one.
float obj_finite(float value, bool& non_finite) {
    if (std::isfinite(value)) return value;
    non_finite = true;
    return 0.0f;
}

bool obj_in_list(int index, std::size_t list_size, std::size_t width, long& out) {
    // The lists are flat floats, width of them per entry: 9 floats at width 3 are 3 entries, so
    // indices 0 to 2 pass. The negative test comes first because the cast would turn -1 into a
    // huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= list_size / width) return false;
    out = index;
    return true;
}

bool obj_shape_builder::resolve(const tinyobj::index_t& index, obj_corner& corner) const {
    // A corner must have a position. For the other two, -1 is the loader's mark for "not given"
    // and leaves the corner's field at -1, while any other index outside the list rejects the
    // whole face.
    if (!obj_in_list(index.vertex_index, attrib_.vertices.size(), 3, corner.v)) return false;
    if (index.texcoord_index != -1 && !obj_in_list(index.texcoord_index, attrib_.texcoords.size(), 2, corner.vt))
        return false;
    if (index.normal_index != -1 && !obj_in_list(index.normal_index, attrib_.normals.size(), 3, corner.vn))
        return false;
    return true;
}

void obj_shape_builder::add_shape(const tinyobj::shape_t& shape) {
    shape_.name = shape.name;
    std::size_t offset = 0;
    std::size_t face = 0;
    for (const unsigned int corner_count : shape.mesh.num_face_vertices) {
        ++face;
        const std::size_t first = offset;
        // Advanced before any of the skips below, so a face left out does not shift the corners of
        // the next one.
        offset += corner_count;
        std::vector<obj_corner> corners(corner_count);
        // When the index list is shorter than the corner counts claim, good starts false and the
        // loop reads nothing past the end.
        bool good = offset <= shape.mesh.indices.size();
        for (std::size_t i = 0; good && i < corner_count; ++i)
            good = resolve(shape.mesh.indices[first + i], corners[i]);
        const std::string where = "face " + std::to_string(face) + " of shape \"" + shape.name + "\"";
        if (!good) {
            warnings_.add(where +
                          " refers to a vertex, normal or texture coordinate that is not in the file; "
                          "the face is left out");
            continue;
        }
        // Must precede the limit test: corner_count is unsigned, so 1 - 2 there would wrap round
        // to a huge number.
        if (corner_count < 3) {
            warnings_.add(where + " has fewer than three corners; the face is left out");
            continue;
        }
        // A face of n corners gives n - 2 triangles, so a quad adds 6 indices and a pentagon 9. A
        // face that does not fit is dropped whole, never cut partway; the loop goes on, and a
        // smaller later face may still fit.
        if (total_indices_ + 3 * (corner_count - 2) > kvn_obj_file_reader::max_indices) {
            index_cap_reached_ = true;
            continue;
        }
        // Fans out from corner 0: a quad 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3), which keeps the
        // winding of the face.
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            for (const obj_corner* c : {&corners[0], &corners[i], &corners[i + 1]})
                shape_.mesh.indices.push_back(shape_vertex(*c));
            total_indices_ += 3;
        }
    }
    finish_shape();
}

std::uint32_t obj_shape_builder::shape_vertex(const obj_corner& corner) {
    const auto key = std::make_tuple(corner.v, corner.vt, corner.vn);
    if (const auto found = shape_vertices_.find(key); found != shape_vertices_.end()) return found->second;
    // The map's size before the insertion is the number of vertices so far, hence the position at
    // which the new data are appended. This holds only while each new key adds exactly one entry
    // to every list.
    const auto index = static_cast<std::uint32_t>(shape_vertices_.size());
    shape_vertices_.emplace(key, index);
    kvn_obj_mesh& mesh = shape_.mesh;
    const auto v = static_cast<std::size_t>(corner.v);
    for (std::size_t k = 0; k < 3; ++k) mesh.positions.push_back(obj_finite(attrib_.vertices[3 * v + k], non_finite_));
    const bool normal = corner.vn >= 0;
    const auto vn = static_cast<std::size_t>(normal ? corner.vn : 0);
    // A missing normal still adds three zeros, so that positions and normals stay parallel. The
    // flag pushed below records whether the values came from the file.
    for (std::size_t k = 0; k < 3; ++k)
        mesh.normals.push_back(normal ? obj_finite(attrib_.normals[3 * vn + k], non_finite_) : 0.0f);
    const bool texcoord = corner.vt >= 0;
    const auto vt = static_cast<std::size_t>(texcoord ? corner.vt : 0);
    for (std::size_t k = 0; k < 2; ++k)
        mesh.texcoords.push_back(texcoord ? obj_finite(attrib_.texcoords[2 * vt + k], non_finite_) : 0.0f);
    shape_has_normal_.push_back(normal);
    shape_has_texcoord_.push_back(texcoord);
    return index;
}

// Keeps the shape when it has faces; its attribute lists stay only while
// some vertex had the attribute (the others are padded later).
void obj_shape_builder::finish_shape() {
    if (!shape_.mesh.indices.empty()) {
        bool normals = false;
        bool texcoords = false;
        for (bool b : shape_has_normal_) normals = normals || b;
        for (bool b : shape_has_texcoord_) texcoords = texcoords || b;
        // With no real normal the list holds only padding. Emptying it lets
        // fill_missing_attributes tell such a shape by its empty list, and the same goes for the
        // texture coordinates.
        if (!normals) shape_.mesh.normals.clear();
        if (!texcoords) shape_.mesh.texcoords.clear();
        any_normals_ = any_normals_ || normals;
        any_texcoords_ = any_texcoords_ || texcoords;
        out_.shapes.push_back(std::move(shape_));
    }
    shape_ = kvn_obj_shape{};
    // Vertex numbers start again at 0 for each shape; an entry left over would point into the
    // previous shape's lists.
    shape_vertices_.clear();
    shape_has_normal_.clear();
    shape_has_texcoord_.clear();
}

void obj_shape_builder::fill_missing_attributes() {
    for (kvn_obj_shape& shape : out_.shapes) {
        const std::size_t vertices = shape.mesh.positions.size() / 3;
        // Uses the same layout as real data: a shape of 4 vertices gets 12 zeros here and 8 for
        // its texture coordinates.
        if (any_normals_ && shape.mesh.normals.empty()) shape.mesh.normals.assign(3 * vertices, 0.0f);
        if (any_texcoords_ && shape.mesh.texcoords.empty()) shape.mesh.texcoords.assign(2 * vertices, 0.0f);
    }
}

}  // namespace

// The text is parsed from memory with an empty material text: the loader
// opens no file, whatever material library the model names.
kvn_obj_file_contents kvn_obj_file_reader::parse(std::string_view text) {
    tinyobj::ObjReaderConfig config;
    // Polygons stay whole in the loader because add_shape numbers faces for its warnings and does
    // the cutting itself.
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    const bool parsed = reader.ParseFromString(std::string(text), std::string(), config);
    std::string loader_text = reader.Warning() + reader.Error();
    if (!parsed) {
        kvn_obj_file_contents failed;
        failed.message = loader_text.empty() ? "the OBJ text cannot be parsed" : loader_text;
        while (!failed.message.empty() && failed.message.back() == '\n') failed.message.pop_back();
        return failed;
    }
    // The builder keeps a reference to the reader's lists, which is valid because reader lives
    // until this statement is done.
    return obj_shape_builder(reader.GetAttrib()).run(reader.GetShapes(), loader_text);
}

kvn_obj_file_contents kvn_obj_file_reader::read(const std::string& path) {
    kvn_obj_file_contents failed;
    std::error_code error;
    const std::filesystem::path file(path);
    // With an error_code argument, a missing or unreadable file is reported through error instead
    // of an exception.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        failed.message = "the file cannot be read (" + error.message() + ")";
        return failed;
    }
    // Tested before the buffer below is allocated, so an oversized file costs no memory.
    if (size > max_file_bytes) {
        failed.message = "the file is larger than " + std::to_string(max_file_bytes) + " bytes";
        return failed;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // read fails when fewer than size bytes arrive, so a file that shrank after it was measured is
    // refused. An empty file asks for 0 bytes, succeeds and goes on to parse.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        failed.message = "the file cannot be read";
        return failed;
    }
    return parse(text);
}
