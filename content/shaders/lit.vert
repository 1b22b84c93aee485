#version 330 core
// World-space position and normal for per-pixel lighting; skinned meshes are bent by up to four bones
// (uBoneCount > 0), and vertex colours (white when a mesh has none) tint the base colour.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in vec4 aWeights;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowMatrix;  // world to the sun's map, texture space
uniform mat3 uNormalMatrix;
uniform vec4 _BaseMap_ST;
// Mesh space to world space per bone; uModel then only carries the draw's interpolation.
uniform mat4 uBones[32];
uniform int uBoneCount;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
out vec4 vColor;

void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uBoneCount > 0) {
        mat4 skin = aWeights.x * uBones[int(aJoints.x + 0.5)] + aWeights.y * uBones[int(aJoints.y + 0.5)] +
                    aWeights.z * uBones[int(aJoints.z + 0.5)] + aWeights.w * uBones[int(aJoints.w + 0.5)];
        position = skin * position;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * position;
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv * _BaseMap_ST.xy + _BaseMap_ST.zw;
    // Per vertex, since the map is orthographic; pushed off the surface along its normal so that a
    // face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * 0.03, 1.0)).xyz;
    vColor = aColor;
    gl_Position = uProjection * uView * world;
}
