
// Slow motion: the picture between two frames. The frame of unit 1 is the
// clip's current frame rounded to the nearest; the others are its
// neighbours before and after. The clip's fractional frame position decides
// which neighbour and how much of it shows. (The media rounds halves away
// from zero, so at exactly half a frame past the first frame the earlier
// neighbour is the last frame.)
uniform sampler2D kvn_tex_minus_1_kvn;
uniform sampler2D kvn_tex_plus_0_kvn;
uniform sampler2D kvn_tex_plus_1_kvn;
uniform float kvn_framenumber_kvn;

void main() {
    vec2 uv = gl_TexCoord[0].st;
    float away = kvn_framenumber_kvn - floor(kvn_framenumber_kvn + 0.5);
    vec4 nearest = frame_colour(kvn_tex_plus_0_kvn, uv);
    vec4 neighbour = away < 0.0 ? frame_colour(kvn_tex_minus_1_kvn, uv) : frame_colour(kvn_tex_plus_1_kvn, uv);
    gl_FragColor = mix(nearest, neighbour, abs(away));
}
