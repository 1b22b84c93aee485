#version 330 core
// Particles (meshes with a model matrix) and the UI (pixel quads with a per-vertex colour).
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec4 _BaseMap_ST;

out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv * _BaseMap_ST.xy + _BaseMap_ST.zw;
    vColor = aColor;
    gl_Position = uProjection * uView * uModel * vec4(aPosition, 1.0);
}
