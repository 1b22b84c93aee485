#version 330 core
// Shared by lit and fluid: world-space position and normal for per-pixel lighting.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in mat4 aModel;  // per instance
layout(location = 11) in mat3 aNormalMatrix;

uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowMatrix;  // world to the sun's map, texture space
uniform vec4 _BaseMap_ST;
uniform float _Smoothness;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
flat out float vSpread;  // the highlight's exponent, 4 (rough) to 1024 (polished), over 16

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv * _BaseMap_ST.xy + _BaseMap_ST.zw;
    // Per vertex, since the map is orthographic; pushed off the surface along its normal so that a
    // face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * 0.03, 1.0)).xyz;
    vSpread = exp2(8.0 * _Smoothness + 2.0) / 16.0;
    gl_Position = uProjection * uView * world;
}
