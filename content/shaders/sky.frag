#version 330 core
// Vertical gradient from _BottomColor to _TopColor, up the screen or, with _Horizon, up from the horizon;
// _Exponent above 1 keeps the bottom colour higher.
precision highp float;

in float vHeight;
in vec4 vFar;

uniform float _Horizon;    // 1: by elevation, the bottom colour at the horizon

uniform vec4 _TopColor;
uniform vec4 _BottomColor;
uniform float _Exponent;

layout(location = 0) out vec4 fragColor;

void main() {
    float height = vHeight;
    if (_Horizon > 0.5) {
        height = normalize(vFar.xyz / vFar.w).y;
    }
    float t = pow(clamp(height, 0.0, 1.0), max(_Exponent, 0.0001));
    fragColor = vec4(mix(_BottomColor.rgb, _TopColor.rgb, t), 1.0);
}
