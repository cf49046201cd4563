/*
 * Computes the wheel's triangles once, uploads them in the constructor and draws them with a
 * single call. Computing them in vertices needs no GL context; the other methods do.
 */
#include "widgetkinds/kvn_colour_wheel.h"

#include <cmath>
#include <numbers>

#include "foundation/math/kvn_hsv_color.h"

std::vector<float> kvn_colour_wheel::vertices() {
    std::vector<float> data;
    data.reserve(static_cast<std::size_t>(vertex_count * floats_per_vertex));
    constexpr double full_turn = 2.0 * std::numbers::pi;
    for (int wedge = 0; wedge < wedge_count; ++wedge) {
        // Sine as x and cosine as y make the angle run clockwise from the top: wedge 30 starts
        // after a quarter turn, at the point (1, 0), with hue 90.
        const double start = wedge * full_turn / wedge_count;
        const double end = (wedge + 1) * full_turn / wedge_count;
        double red = 0.0;
        double green = 0.0;
        double blue = 0.0;
        hsv_to_rgb(3.0 * wedge, 1.0, 1.0, red, green, blue);
        const auto put = [&](double x, double y, double r, double g, double b) {
            for (const double value : {x, y, r, g, b}) data.push_back(static_cast<float>(value));
        };
        put(0.0, 0.0, 1.0, 1.0, 1.0);
        put(std::sin(start), std::cos(start), red, green, blue);
        put(std::sin(end), std::cos(end), red, green, blue);
    }
    return data;
}

kvn_colour_wheel::kvn_colour_wheel() {
    const std::vector<float> data = vertices();
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &vertex_buffer_);
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = floats_per_vertex * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Both pointers refer to the buffer bound at this moment and are recorded in the bound vertex
    // array, so both binds have to come first. A vertex takes 20 bytes, its colour starting at
    // byte 8.
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
    glColorPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

kvn_colour_wheel::~kvn_colour_wheel() {
    glDeleteBuffers(1, &vertex_buffer_);
    glDeleteVertexArrays(1, &vertex_array_);
}

void kvn_colour_wheel::draw() const {
    // This bind brings back the pointers and enabled arrays recorded by the constructor.
    glBindVertexArray(vertex_array_);
    glDrawArrays(GL_TRIANGLES, 0, vertex_count);
    glBindVertexArray(0);
}
