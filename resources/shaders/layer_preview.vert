// The layer preview: the full-frame quad samples the clip texture at the
// layer's texture matrix times the quad's texture coordinate.
#version 120

uniform mat4 layer_transform_matrix;

varying vec2 layer_coordinate;

void main() {
    layer_coordinate = (layer_transform_matrix * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
