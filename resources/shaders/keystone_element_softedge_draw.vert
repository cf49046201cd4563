// Soft edge: the warp mesh's texture coordinate goes to the fragments,
// which form the blend ramp from it.
#version 120

varying vec2 softedge_coordinate;

void main() {
    softedge_coordinate = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
