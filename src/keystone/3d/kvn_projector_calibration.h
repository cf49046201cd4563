// kvn_projector_calibration: the pose and field of view of a video
// projector, found from model points whose place in the projector's image
// the user gave (OpenCV's camera calibration on one view).
//
// A point's image place is given in fractions of the output's width and
// height with y up (0, 0 the bottom left corner), its scene position in
// scene units. Points that all share one z value of at most 0.1 form a
// planar rig: their z is taken as 0 and the intrinsics start unknown.
// Otherwise (logged as M005) the intrinsics start from a focal length of the
// larger image side, with the principal point at the centre and square
// pixels kept.
//
// The result is an OpenGL camera: eye, a target 3 units ahead, the up
// direction, the vertical field of view in degrees and the aspect ratio.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_vec3f.h"
#include "keystone/elements/t_selected_vertex.h"

class kvn_projector_calibration {
public:
    struct t_point {
        float p2D_x = 0.0f;
        float p2D_y = 0.0f;
        vec3f position;
    };

    struct t_result {
        bool solved = false;
        std::string error;  // why not solved: the solver's own text
        bool planar = false;
        vec3f eye;
        vec3f target;
        vec3f up;
        float fov = 0.0f;     // vertical, degrees
        float aspect = 0.0f;  // width / height
    };

    using t_selection = std::map<std::int32_t, t_selected_vertex>;

    // The positioned vertices of a selection (scene positions), by
    // ascending vertex index.
    static std::vector<t_point> positioned_points(const t_selection& selection);
    static int count_positioned(const t_selection& selection);

    // The rig counts as planar when every z is the same value, at most 0.1.
    static bool is_planar(const std::vector<t_point>& points);

    // Solves for an image of width x height pixels. Logs M005 for a
    // non-planar rig. Never throws: a refusal of the solver (fewer than four
    // points, degenerate points) or a pose that is not finite comes back as
    // solved false with the text.
    static t_result solve(const std::vector<t_point>& points, int width, int height);

    // The projector's projection for a vertical field of view in degrees and
    // an aspect ratio: near plane 0.1, far plane 500, column-major.
    static kvn_mat4 projection(float fov, float aspect);

    // The caption and text of the box that refuses a calibration asked for
    // with fewer than four positioned vertices.
    static wxString not_enough_caption();
    static wxString not_enough_text(std::size_t selected, int positioned);
};
