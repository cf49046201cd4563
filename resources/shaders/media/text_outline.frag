// Text outline pass: a Sobel kernel over the alpha of the work texture
// finds the text's edges; edge pixels outside the text take the outline
// colour, the text and the background stay as they are.
#version 120

uniform sampler2D input_texture;
uniform ivec2 rendersize;
uniform float outline_width;
uniform vec4 outline_color;

float alpha_at(vec2 coordinate, vec2 offset, vec2 step) {
    return texture2D(input_texture, coordinate + offset * step).a;
}

void main() {
    vec2 coordinate = gl_TexCoord[0].st;
    // outline_width is a quarter of the configured width: the kernel reaches
    // the whole width.
    vec2 step = max(outline_width * 4.0, 1.0) / vec2(max(rendersize, ivec2(1)));
    float tl = alpha_at(coordinate, vec2(-1.0, 1.0), step);
    float t = alpha_at(coordinate, vec2(0.0, 1.0), step);
    float tr = alpha_at(coordinate, vec2(1.0, 1.0), step);
    float l = alpha_at(coordinate, vec2(-1.0, 0.0), step);
    float r = alpha_at(coordinate, vec2(1.0, 0.0), step);
    float bl = alpha_at(coordinate, vec2(-1.0, -1.0), step);
    float b = alpha_at(coordinate, vec2(0.0, -1.0), step);
    float br = alpha_at(coordinate, vec2(1.0, -1.0), step);
    float gx = (tr + 2.0 * r + br) - (tl + 2.0 * l + bl);
    float gy = (tl + 2.0 * t + tr) - (bl + 2.0 * b + br);
    float edge = clamp(length(vec2(gx, gy)), 0.0, 1.0);
    vec4 texel = texture2D(input_texture, coordinate);
    gl_FragColor = mix(texel, outline_color, edge * (1.0 - texel.a));
}
