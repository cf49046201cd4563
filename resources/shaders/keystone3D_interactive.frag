// 3D element lit preview: the model shows result_texture at its own texture
// coordinates or, with use_texture_projector 1.0, at the x and y that
// proj_matrix gives its world position; lit by light 0, darkened in the
// shadow of the light, its alpha times object_alpha.
#version 150 compatibility

uniform sampler2D shadow_texture;
uniform sampler2D result_texture;
uniform mat4 bias_depth_matrix;
uniform mat4 proj_matrix;
uniform mat4 view_matrix_inverse;
uniform float object_alpha;
uniform float use_texture_projector;

in vec2 model_uv;
in vec4 eye_position;
in vec3 eye_normal;

float lit_fraction(vec4 world) {
    vec4 shadow_coord = bias_depth_matrix * world;
    shadow_coord /= shadow_coord.w;
    if (any(lessThan(shadow_coord.xyz, vec3(0.0))) || any(greaterThan(shadow_coord.xyz, vec3(1.0)))) return 1.0;
    return texture(shadow_texture, shadow_coord.xy).r + 0.002 < shadow_coord.z ? 0.5 : 1.0;
}

void main() {
    vec4 world = view_matrix_inverse * eye_position;
    vec2 uv = model_uv;
    if (use_texture_projector > 0.5) {
        vec4 projected = proj_matrix * world;
        uv = projected.xy / projected.w;
    }
    vec3 normal = length(eye_normal) > 0.0 ? normalize(eye_normal) : vec3(0.0, 0.0, 1.0);
    float facing = max(dot(normal, normalize(gl_LightSource[0].position.xyz)), 0.0);
    vec3 light = 0.4 + gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb * facing * lit_fraction(world);
    vec4 content = texture(result_texture, uv);
    gl_FragColor = vec4(content.rgb * min(light, vec3(1.0)), content.a * object_alpha);
}
