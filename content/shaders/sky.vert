#version 330 core
// One triangle larger than the screen, made from the vertex index: no vertex buffer needed.
out float vHeight;  // 0 at the bottom of the screen, 1 at the top
out vec2 vNdc;

void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = corner.y;
    vNdc = corner * 2.0 - 1.0;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
