// Mapping element: the warp mesh's texture coordinate and vertex colour
// (the pivots' colours interpolated over the surface) go to the fragments.
#version 120

varying vec2 element_coordinate;
varying vec4 element_colour;

void main() {
    element_coordinate = gl_MultiTexCoord0.xy;
    element_colour = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
