#version 330 core
// Shadow casters into the sun's depth map: only the position, bent by the bones as lit.vert bends it.
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in vec4 aWeights;

uniform mat4 uModel;
uniform mat4 uShadowMatrix;  // world to the map's clip space
uniform mat4 uBones[32];
uniform int uBoneCount;

void main() {
    vec4 position = vec4(aPosition, 1.0);
    if (uBoneCount > 0) {
        mat4 skin = aWeights.x * uBones[int(aJoints.x + 0.5)] + aWeights.y * uBones[int(aJoints.y + 0.5)] +
                    aWeights.z * uBones[int(aJoints.z + 0.5)] + aWeights.w * uBones[int(aJoints.w + 0.5)];
        position = skin * position;
    }
    gl_Position = uShadowMatrix * (uModel * position);
}
