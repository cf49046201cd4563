// kvn_svg_path_builder: builds the outlines of one SVG shape as paths of
// cubic Bézier segments. A path holds its start point, then three points a
// segment (two control points and the end point); straight lines, quadratic
// curves and elliptical arcs become cubic segments. Closing a path adds a
// straight segment back to its start when the path ends elsewhere, so a
// closed path ends on its start point. A path without segments is dropped.
//
// Path data ("d") is read up to its first error, as SVG viewers draw it.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/math/kvn_polygon_triangulation.h"

class kvn_svg_numbers;

struct kvn_svg_path {
    std::vector<kvn_point2f> points;
    bool closed = false;
};

class kvn_svg_path_builder {
public:
    void move_to(kvn_point2f p);
    void line_to(kvn_point2f p);
    void cubic_to(kvn_point2f c1, kvn_point2f c2, kvn_point2f p);
    void quad_to(kvn_point2f q, kvn_point2f p);
    // The elliptical arc of the SVG path command A to p.
    void arc_to(float rx, float ry, float rotation_degrees, bool large_arc, bool sweep, kvn_point2f p);
    void close();

    // Path data; false when it held an error (the paths before it stay).
    bool add_path_data(std::string_view d);
    void add_rectangle(float x, float y, float w, float h, float rx, float ry);
    void add_ellipse(float cx, float cy, float rx, float ry);
    // A points list ("x,y x,y ..."); closed for polygons. false when the
    // list held an error (the points before it stay).
    bool add_point_list(std::string_view text, bool closed);

    // The finished paths; the builder is empty afterwards.
    std::vector<kvn_svg_path> take_paths();
    // Points of all paths so far, the open one included.
    std::size_t point_count() const;

private:
    void finish_path(bool closed);
    bool path_command(char command, kvn_svg_numbers& scan);

    std::vector<kvn_svg_path> paths_;
    kvn_svg_path open_;
    std::size_t finished_points_ = 0;
    kvn_point2f current_{};
    kvn_point2f last_control_{};
    char last_command_ = '\0';
};
