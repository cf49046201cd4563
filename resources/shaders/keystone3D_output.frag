// 3D element output: every triangle shows the content of its slot. The slot
// comes from the lookup texture (one byte a facet, four facets a texel,
// rows of lookup_texture_edge_size texels); the content is sampled at the
// model's texture coordinates or, with use_texture_projector 1.0, at the
// x and y that proj_matrix gives the fragment's world position. In the facet
// view (lookup_mode_active 1) triangles of slots other than 0 are tinted.
#version 150 compatibility

uniform sampler2D result_texture_0;
uniform sampler2D result_texture_1;
uniform sampler2D result_texture_2;
uniform sampler2D result_texture_3;
uniform sampler2D result_texture_4;
uniform sampler2D result_texture_5;
uniform sampler2D result_texture_6;
uniform sampler2D result_texture_7;
uniform sampler2D lookup_texture;
uniform int lookup_mode_active;
uniform int lookup_texture_edge_size;
uniform float use_texture_projector;
uniform mat4 proj_matrix;
uniform mat4 view_matrix_inverse;

in vec2 model_uv;
in vec4 eye_position;

int facet_slot(int facet) {
    int edge = max(lookup_texture_edge_size, 1);
    int per_row = 4 * edge;
    vec4 bytes = texelFetch(lookup_texture, ivec2((facet % per_row) / 4, facet / per_row), 0);
    int channel = facet % 4;
    float slot_byte = channel == 0 ? bytes.r : channel == 1 ? bytes.g : channel == 2 ? bytes.b : bytes.a;
    return int(slot_byte * 255.0 + 0.5);
}

// Samplers may only be chosen by constant expressions here.
vec4 slot_content(int slot, vec2 uv) {
    if (slot == 1) return texture(result_texture_1, uv);
    if (slot == 2) return texture(result_texture_2, uv);
    if (slot == 3) return texture(result_texture_3, uv);
    if (slot == 4) return texture(result_texture_4, uv);
    if (slot == 5) return texture(result_texture_5, uv);
    if (slot == 6) return texture(result_texture_6, uv);
    if (slot == 7) return texture(result_texture_7, uv);
    return texture(result_texture_0, uv);
}

void main() {
    vec2 uv = model_uv;
    if (use_texture_projector > 0.5) {
        vec4 projected = proj_matrix * (view_matrix_inverse * eye_position);
        uv = projected.xy / projected.w;
    }
    int slot = facet_slot(gl_PrimitiveID);
    vec4 colour = slot_content(slot, uv);
    if (lookup_mode_active == 1 && slot != 0) colour.rgb = mix(colour.rgb, vec3(1.0, 0.5, 0.0), 0.3);
    gl_FragColor = colour;
}
