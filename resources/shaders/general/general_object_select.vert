// Picking: objects land where the caller's fixed-function matrices put them.
#version 120

void main() {
    gl_Position = ftransform();
}
