// 3D element preview floor: checker pattern lit by light 0 with shadows.
#version 150 compatibility

out vec2 floor_uv;
out vec4 eye_position;
out vec3 eye_normal;

void main() {
    floor_uv = gl_MultiTexCoord0.xy;
    eye_position = gl_ModelViewMatrix * gl_Vertex;
    eye_normal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ProjectionMatrix * eye_position;
}
