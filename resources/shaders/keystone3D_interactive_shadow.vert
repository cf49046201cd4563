// 3D element shadow map: the model's depth as the preview light sees it.
#version 150 compatibility

void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
