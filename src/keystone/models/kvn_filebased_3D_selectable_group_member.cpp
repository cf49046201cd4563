/*
 * Adds vertex points to picking and vertex markers to the selected drawing of a file-based model.
 * Both drawing methods start with bind_unique_vertices, and both disable the vertex array and
 * unbind the buffer at the end.
 */
#include "keystone/models/kvn_filebased_3D_selectable_group_member.h"

#include <map>

#include "foundation/gl/kvn_gl_capability_guard.h"

void kvn_filebased_3D_selectable_group_member::bind_unique_vertices() {
    if (unique_vertices.empty()) build_unique_vertices();
    glBindBuffer(GL_ARRAY_BUFFER, unique_vertex_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The stride of 12 bytes is three 4-byte floats. With a buffer bound, the last argument is an
    // offset into it, so nullptr means its start.
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
}

void kvn_filebased_3D_selectable_group_member::draw_model_selected() {
    kvn_3D_selectable_object::draw_selected();
    bind_unique_vertices();
    // Selected vertices beyond the list (read with a model that had more)
    // have no point in the buffer: they are left out of the markers.
    std::map<std::int32_t, t_selected_vertex> all = std::move(selected_vertices);
    // A moved-from map has unspecified contents, so it is emptied before being refilled.
    selected_vertices.clear();
    for (const auto& [vertex, selected] : all) {
        if (vertex >= 0 && static_cast<std::size_t>(vertex) < unique_vertices.size())
            selected_vertices.emplace(vertex, selected);
    }
    draw_vertex_markers();
    // Brings back the full selection, so entries without a marker are not lost by drawing.
    selected_vertices = std::move(all);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void kvn_filebased_3D_selectable_group_member::draw_model_vertex_points() {
    bind_unique_vertices();
    const gl_capability_guard smooth(GL_POINT_SMOOTH, true);
    glPointSize(24.0f);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(unique_vertices.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPointSize(1.0f);
}
