// 3D element output: the model as the video projector sees it. Passes the
// model's own texture coordinates and the eye-space position, from which the
// fragment program finds the world position for the UV projector.
#version 150 compatibility

out vec2 model_uv;
out vec4 eye_position;

void main() {
    model_uv = gl_MultiTexCoord0.xy;
    eye_position = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = gl_ProjectionMatrix * eye_position;
}
