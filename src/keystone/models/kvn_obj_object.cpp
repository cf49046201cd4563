/*
 * Loads an OBJ model and holds it twice: as shape lists in memory and as GL buffers for drawing.
 * load has the reader parse the file, then uploads the shapes and widens the bounding box by their
 * positions. draw and build_unique_vertices walk the same shape lists later, so the lists must
 * keep the order and sizes they had at upload. The XML methods store just the file name, and
 * load_xml goes back through load.
 */
#include "keystone/models/kvn_obj_object.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <tinyxml.h>

#include "foundation/report/kvn_report.h"
#include "keystone/models/kvn_unique_vertex_list.h"

namespace {

std::size_t obj_object_bytes(const std::vector<float>& list) { return list.size() * sizeof(float); }

}  // namespace

bool kvn_obj_object::load(const std::string& path) {
    // The name is set before any check, so it is kept even when the file turns out to be missing.
    filename = path;
    // Must come before upload, which overwrites the buffer and vertex array names without deleting
    // what they stood for.
    release_gl_objects();
    unique_vertices.clear();
    if (filename.empty()) return true;
    std::error_code error;
    // The overload with an error code does not throw; a query that fails counts as a missing file.
    if (!std::filesystem::exists(std::filesystem::path(filename), error)) {
        KVN_INFO("ME005: OBJ load issue, file " + filename + " does not exist");
        return true;
    }
    kvn_obj_file_contents contents = kvn_obj_file_reader::read(filename);
    // A message does not mean failure: warnings about faces left out come with usable shapes, so
    // loading goes on.
    if (!contents.message.empty()) KVN_INFO("ME005: OBJ load issue: " + contents.message);
    shapes = std::move(contents.shapes);
    materials = std::move(contents.materials);
    if (shapes.size() > 1)
        KVN_INFO(
            "ME006: OBJ has more than one shape. This my lead to problems when selecting faces or vertices. Please "
            "export object as one OBJ shape.");
    upload();
    widen_bounding_box();
    return true;
}

// Works in two passes: the first adds up the byte sizes, so that each buffer is allocated once,
// and the second copies the lists shape by shape to running offsets.
void kvn_obj_object::upload() {
    std::size_t p = 0, n = 0, t = 0, i = 0;
    for (const kvn_obj_shape& s : shapes) {
        p += obj_object_bytes(s.mesh.positions);
        n += obj_object_bytes(s.mesh.normals);
        t += obj_object_bytes(s.mesh.texcoords);
        i += s.mesh.indices.size() * sizeof(std::uint32_t);
    }
    has_normals = n > 0;
    has_texcoords = t > 0;
    glGenBuffers(1, &vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p + n + t), nullptr, GL_STATIC_DRAW);
    // Running write positions for positions, normals and texture coordinates. With two shapes of 4
    // and 3 vertices that have both extras, p and n are 84 bytes, so the blocks start at 0, 84 and
    // 168, and the second shape writes at 48, 132 and 200.
    std::size_t offsets[3] = {0, p, p + n};
    for (const kvn_obj_shape& s : shapes) {
        const std::vector<float>* lists[3] = {&s.mesh.positions, &s.mesh.normals, &s.mesh.texcoords};
        for (int k = 0; k < 3; ++k) {
            const std::size_t bytes = obj_object_bytes(*lists[k]);
            if (bytes == 0) continue;
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[k]), static_cast<GLsizeiptr>(bytes),
                            lists[k]->data());
            offsets[k] += bytes;
        }
    }
    glGenBuffers(1, &index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i), nullptr, GL_STATIC_DRAW);
    std::size_t index_offset = 0;
    for (const kvn_obj_shape& s : shapes) {
        const std::size_t bytes = s.mesh.indices.size() * sizeof(std::uint32_t);
        if (bytes == 0) continue;
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(index_offset), static_cast<GLsizeiptr>(bytes),
                        s.mesh.indices.data());
        index_offset += bytes;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    // The element buffer binding belongs to the vertex array object, so it has to be made again
    // while vao is bound; draw binds nothing but vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    if (has_normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset into it,
        // here the end of the positions.
        glNormalPointer(GL_FLOAT, 12, reinterpret_cast<const void*>(p));
    }
    if (has_texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 8, reinterpret_cast<const void*>(p + n));
        uv_flag = 0;
    }
    // The vertex array goes first: unbinding the element buffer while vao is still bound would
    // take the index buffer out of it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void kvn_obj_object::widen_bounding_box() {
    for (const kvn_obj_shape& s : shapes) {
        for (std::size_t k = 0; k + 2 < s.mesh.positions.size(); k += 3) {
            const vec3f v{s.mesh.positions[k], s.mesh.positions[k + 1], s.mesh.positions[k + 2]};
            bbox_min = {std::min(bbox_min.x, v.x), std::min(bbox_min.y, v.y), std::min(bbox_min.z, v.z)};
            bbox_max = {std::max(bbox_max.x, v.x), std::max(bbox_max.y, v.y), std::max(bbox_max.z, v.z)};
        }
    }
}

void kvn_obj_object::draw() {
    if (vao == 0) return;
    glBindVertexArray(vao);
    std::size_t index_before = 0;
    std::size_t vertices_before = 0;
    for (const kvn_obj_shape& s : shapes) {
        const std::size_t count = s.mesh.indices.size();
        // The index offset is in bytes, 4 an index, while the base vertex counts vertices. After a
        // first shape of 4 vertices and 6 indices, the second starts at byte 24 with base 4, so
        // its index 0 fetches vertex 4.
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(4 * index_before), static_cast<GLint>(vertices_before));
        index_before += count;
        vertices_before += s.mesh.positions.size() / 3;
    }
    glBindVertexArray(0);
}

// Gathers the positions of all shapes into one list, without regard to the indices, and leaves the
// merging of equal points to kvn_unique_vertex_list.
void kvn_obj_object::build_unique_vertices() {
    std::vector<vec3f> all;
    for (const kvn_obj_shape& s : shapes) {
        for (std::size_t k = 0; k + 2 < s.mesh.positions.size(); k += 3)
            all.push_back({s.mesh.positions[k], s.mesh.positions[k + 1], s.mesh.positions[k + 2]});
    }
    kvn_unique_vertex_list::build(std::move(all), unique_vertices, unique_vertex_buffer);
}

void kvn_obj_object::save(TiXmlNode& parent) const {
    TiXmlElement element("OBJObject3D");
    // TinyXML inserts a copy of the element, so the local one may go out of scope.
    element.SetAttribute("filename", stored_filename());
    parent.InsertEndChild(element);
}

void kvn_obj_object::load_xml(const TiXmlElement& element) {
    try {
        // load is virtual, so a derived class's version runs here.
        if (const char* name = element.Attribute("filename")) load(resolved_filename(name));
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS002: Cannot load kvn_obj_object. Possibly corrupted file.");
    }
}
