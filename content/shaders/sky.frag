#version 330 core
// Vertical gradient from _BottomColor to _TopColor; _Exponent above 1 keeps the bottom colour higher.
precision highp float;

in float vHeight;

uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform float _Exponent;

layout(location = 0) out vec4 fragColor;

void main() {
    float t = pow(clamp(vHeight, 0.0, 1.0), max(_Exponent, 0.0001));
    fragColor = vec4(mix(_BottomColor.rgb, _TopColor.rgb, t), 1.0);
}
