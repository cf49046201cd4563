/*
 * Turns an SVG file into flat triangles and draws them. load reads the drawing, derives one scale
 * and offset from the bounds of its shapes, and sends each closed path through model_outline and
 * the triangulation into triangle_lists. The upload, the bounding box, the distinct vertices and
 * the draw call all work from those lists, so they must be complete before upload and unchanged
 * afterwards. The XML methods store just the file name.
 */
#include "keystone/models/kvn_svg3D_object.h"

#include <algorithm>
#include <exception>
#include <limits>

#include <tinyxml.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "keystone/models/kvn_cubic_flattening.h"
#include "keystone/models/kvn_unique_vertex_list.h"

bool kvn_svg3D_object::load(const std::string& path) {
    filename = path;
    auto image = std::make_unique<kvn_svg_image>();
    load_refusal.clear();
    // The drawing is read into a fresh image, and the old image, GL objects and triangles are
    // given up only past this check, so a refused file does not cost the model already shown.
    if (!kvn_svg_file_reader::read(filename, *image, load_refusal)) return false;
    svg_image = std::move(image);
    release_gl_objects();
    triangle_lists.clear();

    // The bounds start inside out, so the first shape sets all four sides.
    float left = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::max();
    float right = -std::numeric_limits<float>::max(), bottom = -std::numeric_limits<float>::max();
    // Shape bounds cover open paths too, so a path that is skipped below still counts towards the
    // scale.
    for (const kvn_svg_shape& shape : svg_image->shapes) {
        left = std::min(left, shape.bounds[0]);
        top = std::min(top, shape.bounds[1]);
        right = std::max(right, shape.bounds[2]);
        bottom = std::max(bottom, shape.bounds[3]);
    }
    const float width = right - left;
    const float extent = std::max(bottom - top, width);
    const auto max_edge = static_cast<float>(config_.get(kvn_settings::keystone_widget3d_svg_default_max_edge));
    // A drawing without extent (no shapes, or all in one point) keeps its size.
    const float k = extent > 0.0f ? max_edge / extent : 1.0f;
    const float ox = -0.5f * width;
    // Together with the minus sign in model_outline this flips y about the document's height: with
    // height 100, y = 100 becomes 0 and y = 40 becomes 60 times k.
    const float oy = -svg_image->height;
    for (const kvn_svg_shape& shape : svg_image->shapes) {
        for (const kvn_svg_path& path : shape.paths) {
            if (!path.closed) {
                KVN_INFO("M006: SVG Path is not closed. Only closed paths can be used as shapes.");
                continue;
            }
            std::vector<kvn_point2f> triangles;
            // An outline that was left out arrives here empty; upload passes over empty lists.
            triangulate_polygon(model_outline(path, k, ox, oy), triangles);
            triangle_lists.push_back(std::move(triangles));
        }
    }
    upload();
    for (const std::vector<kvn_point2f>& list : triangle_lists) {
        for (const kvn_point2f& p : list) {
            bbox_min = {std::min(bbox_min.x, p.x), std::min(bbox_min.y, p.y), std::min(bbox_min.z, 0.0f)};
            bbox_max = {std::max(bbox_max.x, p.x), std::max(bbox_max.y, p.y), std::max(bbox_max.z, 0.0f)};
        }
    }
    // Needs the finished triangle_lists; it replaces the points of the drawing loaded before.
    build_unique_vertices();
    return true;
}

// Expects the path as a start point followed by three points a cubic, the last of which starts the
// next cubic. The path must hold at least one point.
std::vector<kvn_point2f> kvn_svg3D_object::model_outline(const kvn_svg_path& path, float k, float ox, float oy) const {
    std::vector<kvn_point2f> outline{path.points.front()};
    // Rounds up: 7 points give 2 segments, 8 give 3. The second loop condition then stops before a
    // segment whose end point is lacking, as p[3] would lie past the list.
    const std::size_t segments = (path.points.size() - 1 + 2) / 3;
    for (std::size_t s = 0; s < segments && 3 * s + 3 < path.points.size(); ++s) {
        const kvn_point2f* p = &path.points[3 * s];
        // Flattening comes before scaling, so the tolerance of 0.1 is in drawing pixels whatever
        // size the model gets.
        flatten_cubic_bezier(outline, p[0], p[1], p[2], p[3], 0.1f, 0);
        // Tested after each segment, so that an oversized path is given up early instead of being
        // flattened to its end.
        if (outline.size() > max_outline_points) {
            KVN_INFO("M017: SVG path has more than " + std::to_string(max_outline_points) +
                     " points after flattening. It is left out.");
            return {};
        }
    }
    for (kvn_point2f& p : outline) p = {k * (p.x + ox), -k * (p.y + oy)};
    return outline;
}

// Allocates room for all lists at once, then copies them one after another. load must have
// released the earlier GL objects, since their names are overwritten here.
void kvn_svg3D_object::upload() {
    std::size_t points = 0;
    for (const std::vector<kvn_point2f>& list : triangle_lists) points += list.size();
    glGenBuffers(1, &vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points * sizeof(kvn_point2f)), nullptr, GL_STATIC_DRAW);
    std::size_t offset = 0;
    for (const std::vector<kvn_point2f>& list : triangle_lists) {
        if (list.empty()) continue;
        const std::size_t bytes = list.size() * sizeof(kvn_point2f);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), list.data());
        offset += bytes;
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Reads from the buffer bound above, two floats or 8 bytes a point; GL fills in z = 0 for a
    // two-component position.
    glVertexPointer(2, GL_FLOAT, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void kvn_svg3D_object::draw() {
    if (vao == 0) return;
    std::size_t points = 0;
    // The same sum as in upload, so the one call covers the buffer exactly.
    for (const std::vector<kvn_point2f>& list : triangle_lists) points += list.size();
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(points));
    glBindVertexArray(0);
}

void kvn_svg3D_object::build_unique_vertices() {
    std::vector<vec3f> all;
    for (const std::vector<kvn_point2f>& list : triangle_lists) {
        // The points are given z = 0 here, as GL does for the drawn triangles, so both lie in the
        // same plane.
        for (const kvn_point2f& p : list) all.push_back({p.x, p.y, 0.0f});
    }
    kvn_unique_vertex_list::build(std::move(all), unique_vertices, unique_vertex_buffer);
}

void kvn_svg3D_object::save(TiXmlNode& parent) const {
    TiXmlElement element("SVGObject3D");
    element.SetAttribute("filename", stored_filename());
    parent.InsertEndChild(element);
}

void kvn_svg3D_object::load_xml(const TiXmlElement& element) {
    try {
        // When load refuses the file, the reason stays in load_refusal.
        if (const char* name = element.Attribute("filename")) load(resolved_filename(name));
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS002: Cannot load kvn_svg_object. Possibly corrupted file.");
    }
}
