#version 130
// A live camera frame of 4:2:2 (YUYV) or 4:2:0 (NV12, with KVN_YUV_NV12)
// samples as the device delivers them, packed into a texture of 4-byte
// texels that was uploaded as GL_BGRA (byte 0 of a texel reads as its
// blue, byte 3 as its alpha). The bytes, rows without gaps, top row first:
// YUYV holds per two pixels Y0 U Y1 V; NV12 holds the luma plane (width x
// height) and then rows of interleaved U V pairs, one row per two luma
// rows. The samples follow ITU-R BT.601 with limited range.
const float kvn_yuv_red_weight = 0.299;
const float kvn_yuv_blue_weight = 0.114;
const float kvn_yuv_black = 16.0;
const float kvn_yuv_luma_span = 219.0;
const float kvn_yuv_chroma_span = 224.0;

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
#if defined(KVN_YUV_NV12)
    int pair = width * height + (y / 2) * ((width + 1) / 2 * 2) + (x / 2) * 2;
    float luma_byte = frame_byte(frame, y * width + x);
    float cb_byte = frame_byte(frame, pair);
    float cr_byte = frame_byte(frame, pair + 1);
#else
    int pair = (y * width + x - x % 2) * 2;
    float luma_byte = frame_byte(frame, (y * width + x) * 2);
    float cb_byte = frame_byte(frame, pair + 1);
    float cr_byte = frame_byte(frame, pair + 3);
#endif
    float luma = (luma_byte - kvn_yuv_black) / kvn_yuv_luma_span;
    float cb = (cb_byte - 128.0) / kvn_yuv_chroma_span;
    float cr = (cr_byte - 128.0) / kvn_yuv_chroma_span;
    float kr = kvn_yuv_red_weight;
    float kb = kvn_yuv_blue_weight;
    float kg = 1.0 - kr - kb;
    vec3 rgb = vec3(luma + 2.0 * (1.0 - kr) * cr,
                    luma - (2.0 * kb * (1.0 - kb) / kg) * cb - (2.0 * kr * (1.0 - kr) / kg) * cr,
                    luma + 2.0 * (1.0 - kb) * cb);
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
