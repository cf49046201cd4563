// kvn_unique_vertex_list: the list of distinct vertex positions of a model,
// whose order is the vertex numbering that vertex picking and the saved
// vertex selections use: sorted with vec3f::less (z, then y, then x), each
// run of neighbours that vec3f::equals collapsed to its first entry.
#pragma once
#include <GL/glew.h>

#include <vector>

#include "foundation/math/kvn_vec3f.h"

class kvn_unique_vertex_list {
public:
    // Replaces out with the distinct entries of all.
    static void sort_unique(std::vector<vec3f> all, std::vector<vec3f>& out);
    // sort_unique, then uploads out to buffer (three floats a vertex),
    // creating the buffer when it is 0. Needs the GL context.
    static void build(std::vector<vec3f> all, std::vector<vec3f>& out, GLuint& buffer);
};
