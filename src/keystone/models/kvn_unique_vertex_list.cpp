#include "keystone/models/kvn_unique_vertex_list.h"

#include <algorithm>

void kvn_unique_vertex_list::sort_unique(std::vector<vec3f> all, std::vector<vec3f>& out) {
    // The order compares within a tolerance, which is not a strict weak
    // order: a merge sort stays inside the list whatever the comparisons say.
    std::stable_sort(all.begin(), all.end(), [](const vec3f& a, const vec3f& b) { return a.less(b); });
    all.erase(std::unique(all.begin(), all.end(), [](const vec3f& a, const vec3f& b) { return a.equals(b); }),
              all.end());
    out = std::move(all);
}

void kvn_unique_vertex_list::build(std::vector<vec3f> all, std::vector<vec3f>& out, GLuint& buffer) {
    sort_unique(std::move(all), out);
    if (buffer == 0) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(out.size() * sizeof(vec3f)), out.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
