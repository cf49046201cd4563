// 3D facet view: each triangle in the colour of the slot that the lookup
// texture gives it (one byte a facet, four facets a texel, rows of
// lookup_texture_edge_size texels), the triangle under the cursor
// (current_selected_primitive_id, -1 for none) lit up.
#version 150 compatibility

uniform sampler2D lookup_texture;
uniform int lookup_texture_edge_size;
uniform int current_selected_primitive_id;

// The slot colours in 0..255, as the element's slot buttons show them
// (kvn_keystone2element_3D::slot_colour): keep both tables in step.
const vec3 slot_colours[8] = vec3[8](vec3(0.0, 0.0, 0.0), vec3(127.0, 63.0, 31.0) / 255.0,
                                     vec3(0.0, 127.0, 63.0) / 255.0, vec3(127.0, 191.0, 95.0) / 255.0,
                                     vec3(0.0, 0.0, 127.0) / 255.0, vec3(127.0, 63.0, 159.0) / 255.0,
                                     vec3(0.0, 127.0, 191.0) / 255.0, vec3(127.0, 191.0, 223.0) / 255.0);

void main() {
    int facet = gl_PrimitiveID;
    int edge = max(lookup_texture_edge_size, 1);
    int per_row = 4 * edge;
    ivec2 texel = ivec2((facet % per_row) / 4, facet / per_row);
    vec4 bytes = texelFetch(lookup_texture, texel, 0);
    int channel = facet % 4;
    float slot_byte = channel == 0 ? bytes.r : channel == 1 ? bytes.g : channel == 2 ? bytes.b : bytes.a;
    int slot = int(slot_byte * 255.0 + 0.5) % 8;
    vec3 colour = slot_colours[slot];
    if (facet == current_selected_primitive_id) colour = mix(colour, vec3(1.0), 0.6);
    gl_FragColor = vec4(colour, 1.0);
}
