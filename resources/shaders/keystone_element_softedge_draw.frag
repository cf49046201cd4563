// Soft edge: the factor the output below is multiplied with. t is the
// element's u (v when vertical), 0 at the strip's inner edge;
// m = (1 - t)^Gamma; each channel m + gain * m * (1 - m) (the ends stay 0
// and 1), plus Noise * (h - 0.5), h a hash of the pixel; clamped to 0..1.
#version 120

uniform float soft_gamma_bw;
uniform float soft_intensity_noise;
uniform float red_shift;
uniform float green_shift;
uniform float blue_shift;
uniform float softedge_vertical;

varying vec2 softedge_coordinate;

float softedge_hash(vec2 pixel) {
    return fract(sin(dot(pixel, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    float t = clamp(softedge_vertical > 0.5 ? softedge_coordinate.y : softedge_coordinate.x, 0.0, 1.0);
    float m = pow(1.0 - t, max(soft_gamma_bw, 0.001));
    vec3 gains = vec3(red_shift, green_shift, blue_shift);
    vec3 ramp = vec3(m) + gains * m * (1.0 - m);
    if (soft_intensity_noise > 0.0) ramp += soft_intensity_noise * (softedge_hash(gl_FragCoord.xy) - 0.5);
    gl_FragColor = vec4(clamp(ramp, 0.0, 1.0), 1.0);
}
