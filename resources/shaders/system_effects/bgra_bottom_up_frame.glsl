#version 130
// A stored picture frame: rows of 4-byte pixels in B, G, R, A byte order,
// bottom row first (as pictures are decoded), uploaded as GL_BGRA, so each
// texel reads as the pixel's red, green, blue and alpha. The passes are
// laid out for frames stored top row first: the rows are read turned over,
// and a picture comes out the same way up as a movie frame.
vec4 frame_colour(sampler2D frame, vec2 uv) {
    return texture2D(frame, vec2(uv.x, 1.0 - uv.y));
}
