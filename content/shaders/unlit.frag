#version 330 core
// Colour x texture x opacity, with straight (not premultiplied) alpha.
precision highp float;

in vec2 vUv;
in vec4 vColor;

uniform vec4 _BaseColor;
uniform float _Opacity;
uniform sampler2D _BaseMap;

layout(location = 0) out vec4 fragColor;

void main() {
    vec4 colour = _BaseColor * vColor * texture(_BaseMap, vUv);
    fragColor = vec4(colour.rgb, colour.a * _Opacity);
}
