// The layer preview: the clip's colour weighted by the layer's opacity.
#version 120

uniform sampler2D layer_texture;
uniform float opacity;

varying vec2 layer_coordinate;

void main() {
    gl_FragColor = texture2D(layer_texture, layer_coordinate) * opacity;
}
