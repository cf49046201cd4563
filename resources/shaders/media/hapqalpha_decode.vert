// Hap Q Alpha composition: a full-frame quad over the RGBA target.
#version 120

varying vec2 hap_coordinate;

void main() {
    hap_coordinate = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
