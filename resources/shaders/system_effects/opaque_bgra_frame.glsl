#version 130
// A live camera frame of 32-bit RGB: rows of 4-byte pixels in B, G, R, X
// byte order, uploaded as GL_BGRA. The fourth byte carries no colour, so
// every pixel is opaque. The rows are stored bottom row first (as such
// video is) and read turned over, unless the pack defines
// KVN_ROWS_TOP_DOWN (frames a device delivers top row first).
vec4 frame_colour(sampler2D frame, vec2 uv) {
#if defined(KVN_ROWS_TOP_DOWN)
    return vec4(texture2D(frame, uv).rgb, 1.0);
#else
    return vec4(texture2D(frame, vec2(uv.x, 1.0 - uv.y)).rgb, 1.0);
#endif
}
