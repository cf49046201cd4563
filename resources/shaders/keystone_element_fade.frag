// Mapping element: its content times the pivot colour; the opacity fades the
// colour to black (element_fade_mode 0) or the alpha to transparent (1).
#version 120

uniform sampler2D mapping_element_texture;
uniform int element_fade_mode;
uniform float opacity;

varying vec2 element_coordinate;
varying vec4 element_colour;

void main() {
    vec4 content = texture2D(mapping_element_texture, element_coordinate) * element_colour;
    if (element_fade_mode == 0) {
        gl_FragColor = vec4(content.rgb * opacity, content.a);
    } else {
        gl_FragColor = vec4(content.rgb, content.a * opacity);
    }
}
