// kvn_colour_wheel: the colour picker's wheel, a unit disc of 120 wedges.
// Wedge i spans the angles i/120 and (i+1)/120 of a full turn, clockwise
// from the top, with a white centre and its outer corners in the fully
// saturated colour of hue 3i degrees; between them the colours are
// blended, so a point at angle h (degrees, clockwise from the top) and
// distance s from the centre shows hue h at about saturation s.
//
// The vertex data lives in one static vertex buffer inside a vertex array
// object (five floats a vertex: x, y, red, green, blue, read as the
// fixed-function vertex and colour arrays).
//
// GUI thread only, with the program's GL context current for the object's
// whole life.
#pragma once
#include <GL/glew.h>

#include <vector>

class kvn_colour_wheel {
public:
    static constexpr int wedge_count = 120;
    static constexpr int vertex_count = 3 * wedge_count;
    static constexpr int floats_per_vertex = 5;

    kvn_colour_wheel();
    ~kvn_colour_wheel();
    kvn_colour_wheel(const kvn_colour_wheel&) = delete;
    kvn_colour_wheel& operator=(const kvn_colour_wheel&) = delete;

    // The wheel's triangles in the current matrices (the unit disc).
    void draw() const;

    static std::vector<float> vertices();

private:
    GLuint vertex_array_ = 0;
    GLuint vertex_buffer_ = 0;
};
