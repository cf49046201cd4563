// Keystone bitmask pass: the mapped picture (TSAMP0, render-size rectangle
// texture, read at the fragment's pixel) times the mask value (TSAMP1, the
// mask's rectangle texture; its first byte, uploaded as BGRA, is blue).
#version 120
#extension GL_ARB_texture_rectangle : enable

uniform sampler2DRect TSAMP0;
uniform sampler2DRect TSAMP1;

varying vec2 mask_coordinate;

void main() {
    vec4 picture = texture2DRect(TSAMP0, gl_FragCoord.xy);
    float mask = texture2DRect(TSAMP1, mask_coordinate).b;
    gl_FragColor = vec4(picture.rgb * mask, picture.a);
}
