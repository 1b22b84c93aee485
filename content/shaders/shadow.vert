#version 330 core
// Shadow casters into the sun's depth map: only the position, bent by the bones as lit.vert bends it.
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in vec4 aWeights;
layout(location = 7) in mat4 aModel;  // per instance: casters of one mesh go out together

uniform mat4 uShadowMatrix;  // world to the map's clip space
uniform vec4 uBones[96];  // three rows a bone, as in lit.vert
uniform int uBoneCount;

void main() {
    vec4 position = vec4(aPosition, 1.0);
    if (uBoneCount > 0) {
        int a = int(aJoints.x + 0.5) * 3;
        int b = int(aJoints.y + 0.5) * 3;
        vec4 row0 = aWeights.x * uBones[a] + aWeights.y * uBones[b];
        vec4 row1 = aWeights.x * uBones[a + 1] + aWeights.y * uBones[b + 1];
        vec4 row2 = aWeights.x * uBones[a + 2] + aWeights.y * uBones[b + 2];
        position = vec4(dot(row0, position), dot(row1, position), dot(row2, position), 1.0);
    }
    gl_Position = uShadowMatrix * (aModel * position);
}
