// Splitter grip: a grid of small dots every four pixels, col_floor grey
// between them and col_floor + col_base on them.
#version 120

uniform float col_floor;
uniform float col_base;

void main() {
    vec2 cell = mod(floor(gl_FragCoord.xy), 4.0);
    float dot_here = (cell.x < 2.0 && cell.y < 2.0) ? 1.0 : 0.0;
    float grey = col_floor + col_base * dot_here;
    gl_FragColor = vec4(grey, grey, grey, 1.0);
}
