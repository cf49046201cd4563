// 3D facet view: the model's triangles at the current matrices.
#version 150 compatibility

void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
