// 3D facet pick: each triangle coloured so that red + 256 green + 65536
// blue (bytes) is its index + 1.
#version 150 compatibility

void main() {
    int id = gl_PrimitiveID + 1;
    gl_FragColor = vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255), 255.0) / 255.0;
}
