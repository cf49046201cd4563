// 3D vertex pick: each point of the bound unique-vertex buffer coloured so
// that red + 256 green + 65536 blue (bytes) is its index + 1.
#version 130

flat out vec4 vertex_pick_colour;

void main() {
    int id = gl_VertexID + 1;
    vertex_pick_colour = vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255), 255.0) / 255.0;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
