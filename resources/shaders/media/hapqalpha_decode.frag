// Hap Q Alpha composition: the scaled YCoCg colour texture (unit 0) turned
// into RGB, with the alpha texture's one channel (unit 1) as alpha. Rows
// stay as stored, top row first.
#version 120

uniform sampler2D cocgsy_slot;
uniform sampler2D alpha_slot;

varying vec2 hap_coordinate;

void main() {
    vec4 c = texture2D(cocgsy_slot, hap_coordinate);
    float scale = c.b * (255.0 / 8.0) + 1.0;
    float co = (c.r - 0.5 * 256.0 / 255.0) / scale;
    float cg = (c.g - 0.5 * 256.0 / 255.0) / scale;
    float y = c.a;
    gl_FragColor = vec4(y + co - cg, y + cg, y - co - cg, texture2D(alpha_slot, hap_coordinate).r);
}
