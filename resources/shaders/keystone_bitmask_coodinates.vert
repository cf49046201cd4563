// Bitmask painter's coordinate pass: the bitmask element's mesh; its
// texture coordinate addresses the mask in pixels.
#version 120

varying vec2 mask_coordinate;

void main() {
    mask_coordinate = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
