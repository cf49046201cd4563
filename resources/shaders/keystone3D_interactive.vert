// 3D element lit preview: the model with its content, lit by light 0 with
// shadows. Passes the model's texture coordinates, the eye-space position
// (for the world position and the shadow look-up) and the normal.
#version 150 compatibility

out vec2 model_uv;
out vec4 eye_position;
out vec3 eye_normal;

void main() {
    model_uv = gl_MultiTexCoord0.xy;
    eye_position = gl_ModelViewMatrix * gl_Vertex;
    eye_normal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ProjectionMatrix * eye_position;
}
