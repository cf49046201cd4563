
// The media frame at the clip's current frame.
uniform sampler2D kvn_tex_plus_0_kvn;

void main() {
    gl_FragColor = frame_colour(kvn_tex_plus_0_kvn, gl_TexCoord[0].st);
}
