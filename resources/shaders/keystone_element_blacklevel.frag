// Black level: lifts the dark parts of the mapped output. c is the output
// before the black-level pass at this pixel, L "Level raising" (opacity),
// U "Upper Range" (saturation), k the content times the vertex colour and
// e = smoothstep(0, Softborder / 10, d), d the distance to the surface's
// border in texture units (e = 1 for Softborder 0). Each channel becomes
// c + L * k * max(0, 1 - c / U)^Gamma * e. An Upper Range of 0 lifts only
// pure black.
#version 120
#extension GL_ARB_texture_rectangle : enable

uniform sampler2DRect KEYSTONE_RESULT_BEFORE_BLACKLEVEL;
uniform sampler2D blacklevel_content;
uniform float opacity;
uniform float edge_smooth;
uniform float saturation;
uniform float power;

varying vec2 blacklevel_coordinate;
varying vec4 blacklevel_colour;

void main() {
    vec4 c = texture2DRect(KEYSTONE_RESULT_BEFORE_BLACKLEVEL, gl_FragCoord.xy);
    // Nothing to lift: every channel at or above the upper range.
    if (all(greaterThanEqual(c.rgb, vec3(max(saturation, 1e-6))))) {
        gl_FragColor = c;
        return;
    }
    vec3 k = texture2D(blacklevel_content, blacklevel_coordinate).rgb * blacklevel_colour.rgb;
    vec2 uv = blacklevel_coordinate;
    float d = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
    float e = edge_smooth > 0.0 ? smoothstep(0.0, edge_smooth / 10.0, d) : 1.0;
    vec3 headroom = max(vec3(0.0), vec3(1.0) - c.rgb / max(saturation, 1e-6));
    vec3 lift = opacity * k * pow(headroom, vec3(max(power, 0.001))) * e;
    gl_FragColor = vec4(clamp(c.rgb + lift, 0.0, 1.0), c.a);
}
