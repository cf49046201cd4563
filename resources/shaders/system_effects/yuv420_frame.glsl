#version 130
// A planar 4:2:0 movie frame packed into a texture of 4-byte texels that
// was uploaded as GL_BGRA (byte 0 of a texel reads as its blue, byte 3 as
// its alpha). The bytes, rows without gaps, top row first: the luma plane
// (width x height, with room for height - height mod 16 + 16 rows), then
// the second chroma plane (Cr) at the end of that room, then the first
// (Cb) a quarter of the room later; each chroma plane holds
// (width / 2) x (height / 2) bytes.
//
// The samples follow ITU-R BT.601 with limited range (luma 16..235, chroma
// 16..240) unless the pack defines KVN_YUV_BT709 or KVN_YUV_BT2020 (the
// other matrices) or KVN_YUV_FULL_RANGE (samples of 0..255): one pack per
// matrix and range, and the movie picks the one its stream states.
#if defined(KVN_YUV_BT709)
const float kvn_yuv_red_weight = 0.2126;
const float kvn_yuv_blue_weight = 0.0722;
#elif defined(KVN_YUV_BT2020)
const float kvn_yuv_red_weight = 0.2627;
const float kvn_yuv_blue_weight = 0.0593;
#else
const float kvn_yuv_red_weight = 0.299;
const float kvn_yuv_blue_weight = 0.114;
#endif
#if defined(KVN_YUV_FULL_RANGE)
const float kvn_yuv_black = 0.0;
const float kvn_yuv_luma_span = 255.0;
const float kvn_yuv_chroma_span = 255.0;
#else
const float kvn_yuv_black = 16.0;
const float kvn_yuv_luma_span = 219.0;
const float kvn_yuv_chroma_span = 224.0;
#endif

uniform float kvn_footagesizeX_kvn;
uniform float kvn_footagesizeY_kvn;

float frame_byte(sampler2D frame, int index) {
    int texels_per_row = textureSize(frame, 0).x;
    int texel = index / 4;
    vec4 bytes = texelFetch(frame, ivec2(texel % texels_per_row, texel / texels_per_row), 0).bgra;
    return dot(bytes, vec4(equal(ivec4(index % 4), ivec4(0, 1, 2, 3)))) * 255.0;
}

vec4 frame_colour(sampler2D frame, vec2 uv) {
    int width = max(int(kvn_footagesizeX_kvn), 2);
    int height = max(int(kvn_footagesizeY_kvn), 2);
    int x = clamp(int(uv.x * float(width)), 0, width - 1);
    int y = clamp(int(uv.y * float(height)), 0, height - 1);
    int luma_room = width * (height - height % 16 + 16);
    int chroma_at = min(y / 2, height / 2 - 1) * (width / 2) + min(x / 2, width / 2 - 1);
    float luma = (frame_byte(frame, y * width + x) - kvn_yuv_black) / kvn_yuv_luma_span;
    float cr = (frame_byte(frame, luma_room + chroma_at) - 128.0) / kvn_yuv_chroma_span;
    float cb = (frame_byte(frame, luma_room + luma_room / 4 + chroma_at) - 128.0) / kvn_yuv_chroma_span;
    // R = Y + 2 (1 - Kr) Cr, B = Y + 2 (1 - Kb) Cb, and G from
    // Y = Kr R + Kg G + Kb B.
    float kr = kvn_yuv_red_weight;
    float kb = kvn_yuv_blue_weight;
    float kg = 1.0 - kr - kb;
    vec3 rgb = vec3(luma + 2.0 * (1.0 - kr) * cr,
                    luma - (2.0 * kb * (1.0 - kb) / kg) * cb - (2.0 * kr * (1.0 - kr) / kg) * cr,
                    luma + 2.0 * (1.0 - kb) * cb);
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
