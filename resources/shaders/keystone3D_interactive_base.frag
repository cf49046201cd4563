// 3D element preview floor: checker pattern lit by light 0 (both faces),
// darkened where the shadow map of the light holds something nearer.
#version 150 compatibility

uniform sampler2D shadow_texture;
uniform sampler2D checker_texture;
uniform mat4 bias_depth_matrix;
uniform mat4 view_matrix_inverse;

in vec2 floor_uv;
in vec4 eye_position;
in vec3 eye_normal;

float lit_fraction(vec4 world) {
    vec4 shadow_coord = bias_depth_matrix * world;
    shadow_coord /= shadow_coord.w;
    if (any(lessThan(shadow_coord.xyz, vec3(0.0))) || any(greaterThan(shadow_coord.xyz, vec3(1.0)))) return 1.0;
    return texture(shadow_texture, shadow_coord.xy).r + 0.002 < shadow_coord.z ? 0.5 : 1.0;
}

void main() {
    vec3 normal = length(eye_normal) > 0.0 ? normalize(eye_normal) : vec3(0.0, 0.0, 1.0);
    float facing = abs(dot(normal, normalize(gl_LightSource[0].position.xyz)));
    float shadow = lit_fraction(view_matrix_inverse * eye_position);
    vec3 light = 0.4 + gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb * facing * shadow;
    vec4 checker = texture(checker_texture, floor_uv);
    gl_FragColor = vec4(checker.rgb * min(light, vec3(1.0)), 1.0);
}
