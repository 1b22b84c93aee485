#version 330 core
// World-space position and normal for per-pixel lighting; skinned meshes are bent by the two strongest
// bones of each vertex (uBoneCount > 0), and vertex colours (white when a mesh has none) tint the base
// colour.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in vec4 aWeights;
// Per instance: draws of one mesh in one material go out together.
layout(location = 7) in mat4 aModel;
layout(location = 11) in mat3 aNormalMatrix;

uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowMatrix;  // world to the sun's map, texture space
uniform vec4 _BaseMap_ST;
// Mesh space to world space per bone as the top three rows of its matrix (the fourth is 0 0 0 1), three
// vectors a bone; aModel then only carries the draw's interpolation.
uniform vec4 uBones[96];
uniform int uBoneCount;
uniform float _Smoothness;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
out vec4 vColor;
flat out float vSpread;  // the highlight's exponent, 2 (rough) to 2048 (polished), over 16

void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uBoneCount > 0) {
        // Two bones: the reader leaves no vertex more, and every extra one costs a software
        // renderer as much as the rest of the vertex's shading.
        int a = int(aJoints.x + 0.5) * 3;
        int b = int(aJoints.y + 0.5) * 3;
        vec4 row0 = aWeights.x * uBones[a] + aWeights.y * uBones[b];
        vec4 row1 = aWeights.x * uBones[a + 1] + aWeights.y * uBones[b + 1];
        vec4 row2 = aWeights.x * uBones[a + 2] + aWeights.y * uBones[b + 2];
        position = vec4(dot(row0, position), dot(row1, position), dot(row2, position), 1.0);
        normal = vec3(dot(row0.xyz, normal), dot(row1.xyz, normal), dot(row2.xyz, normal));
    }
    vec4 world = aModel * position;
    vWorldPosition = world.xyz;
    vNormal = aNormalMatrix * normal;
    vUv = aUv * _BaseMap_ST.xy + _BaseMap_ST.zw;
    // Per vertex, since the map is orthographic; pushed off the surface along its normal so that a
    // face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * 0.03, 1.0)).xyz;
    vColor = aColor;
    vSpread = exp2(10.0 * _Smoothness + 1.0) / 16.0;
    gl_Position = uProjection * uView * world;
}
