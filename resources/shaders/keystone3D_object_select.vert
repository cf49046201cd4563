// 3D object pick: the object's geometry at the current matrices.
#version 120

void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
