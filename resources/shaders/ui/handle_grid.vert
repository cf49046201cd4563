// Splitter grip of the keystone editor's views: the strip's own geometry;
// the fragment stage draws the grip from window positions.
#version 120

void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
