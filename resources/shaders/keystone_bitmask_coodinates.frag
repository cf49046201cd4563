// Bitmask painter's coordinate pass: each fragment of the bitmask element
// tells its mask coordinate (u, v) = texel position / bitmap_size in
// steps of 1/65025: red the whole 1/255 steps of u, green the rest, blue
// and alpha the same for v. The painter reads the pixel under the pointer
// back as BGRA and decodes u = R / 255 + G / 65025, v = B / 255 + A / 65025.
// Green is at least 1, so no fragment of the surface is ever black.
#version 120

uniform ivec2 bitmap_size;

varying vec2 mask_coordinate;

vec2 split_steps(float value) {
    float steps = clamp(floor(value * 65025.0 + 0.5), 0.0, 65024.0);
    float high = floor(steps / 255.0);
    return vec2(high, steps - high * 255.0) / 255.0;
}

void main() {
    vec2 size = max(vec2(bitmap_size), vec2(1.0));
    vec2 u = split_steps(mask_coordinate.x / size.x);
    vec2 v = split_steps(mask_coordinate.y / size.y);
    gl_FragColor = vec4(u.x, max(u.y, 1.0 / 255.0), v.x, v.y);
}
