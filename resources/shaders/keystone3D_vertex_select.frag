// 3D vertex pick: the point's index colour, unchanged.
#version 130

flat in vec4 vertex_pick_colour;

void main() { gl_FragColor = vertex_pick_colour; }
