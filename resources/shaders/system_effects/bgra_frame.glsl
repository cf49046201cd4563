#version 130
// A packed movie frame: rows of 4-byte pixels in B, G, R, A byte order,
// top row first, uploaded as GL_BGRA, so each texel already reads as the
// pixel's red, green, blue and alpha.
vec4 frame_colour(sampler2D frame, vec2 uv) {
    return texture2D(frame, uv);
}
