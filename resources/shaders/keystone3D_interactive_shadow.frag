// 3D element shadow map: depth only; the colour attachment is not written.
#version 150 compatibility

void main() { gl_FragColor = vec4(gl_FragCoord.z); }
