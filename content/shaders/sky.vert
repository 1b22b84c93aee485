#version 330 core
// One triangle larger than the screen, made from the vertex index: no vertex buffer needed.
uniform mat4 uSkyInverse;  // inverse of projection x view rotation

out float vHeight;  // 0 at the bottom of the screen, 1 at the top
// The view ray through this point of the far plane, homogeneous: linear across the screen (every w is 1),
// so it is found per vertex, not per pixel.
out vec4 vFar;

void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = corner.y;
    vFar = uSkyInverse * vec4(corner * 2.0 - 1.0, 1.0, 1.0);
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
