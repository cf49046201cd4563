#version 130
// A Hap Q frame read by a pass that also reads the frames around it: the
// effect renderer hands HAP frames to such passes with their rows turned
// over, so they are read turned back here, and the picture comes out the
// same way up as through the single-frame pass. Scaled YCoCg in DXT5
// blocks: the scale sits in blue, Co in red, Cg in green and the luma in
// alpha. Turned into RGB here.
vec4 frame_colour(sampler2D frame, vec2 uv) {
    vec4 c = texture2D(frame, vec2(uv.x, 1.0 - uv.y));
    float scale = c.b * (255.0 / 8.0) + 1.0;
    float co = (c.r - 0.5 * 256.0 / 255.0) / scale;
    float cg = (c.g - 0.5 * 256.0 / 255.0) / scale;
    float y = c.a;
    return vec4(y + co - cg, y + cg, y - co - cg, 1.0);
}
