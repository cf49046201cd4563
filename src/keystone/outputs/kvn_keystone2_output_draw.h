// kvn_keystone2_output_draw: a mapping element drawn into the mapped output.
// The editor's output pass has GL_TEXTURE_2D on, the texture matrix pushed
// and the element's output texture bound on unit 0. The mesh is rebuilt
// first when dirty; plain warp elements (type 0) draw through the fade
// program (content times pivot colour, the opacity fading to black or to
// transparent by the fade mode), every other kind without a program.
// Leaves the model-view matrix mode current.
//
// GUI thread only, with the program's GL context current.
#pragma once

class kvn_glslproxy;
class kvn_keystone2_warp_surface;
struct kvn_warp_grid;

struct kvn_keystone2_output_params {
    int type = 0;
    int element_fade_mode = 1;  // 0 fade to black, 1 fade to transparent
    float opacity = 1.0f;       // the content's opacity
    double offset_x = 0.0;      // the element pivot's position
    double offset_y = 0.0;
};

class kvn_keystone2_output_draw {
public:
    // The fade program files, relative to the program's folder.
    static constexpr const char* fade_vertex_file = "shaders/keystone_element_fade.vert";
    static constexpr const char* fade_fragment_file = "shaders/keystone_element_fade.frag";
    static constexpr const char* fade_program_name = "kvn_keystone2element::on_first_instance";

    // fade_program may be null or invalid: the mesh is then drawn without
    // it (as for the other kinds).
    static void draw_output(kvn_keystone2_warp_surface& surface, const kvn_warp_grid& grid,
                            const kvn_keystone2_output_params& params, kvn_glslproxy* fade_program);
};
