// Black level: the warp mesh's texture coordinate and vertex colour go to
// the fragments.
#version 120

varying vec2 blacklevel_coordinate;
varying vec4 blacklevel_colour;

void main() {
    blacklevel_coordinate = gl_MultiTexCoord0.xy;
    blacklevel_colour = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
