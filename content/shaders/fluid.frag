#version 330 core
// The lit model plus a rim light: surfaces seen edge-on glow with _RimColor between _RimMin and _RimMax.
precision highp float;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;

uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;  // 0: no fog

uniform vec4 _BaseColor;
uniform vec4 _EmissionColor;
uniform float _Smoothness;
uniform sampler2D _BaseMap;
uniform vec4 _RimColor;
uniform float _RimMin;
uniform float _RimMax;
uniform float _RimIntensity;

layout(location = 0) out vec4 fragColor;

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = normalize(uCameraPosition - vWorldPosition);
    vec4 base = _BaseColor * texture(_BaseMap, vUv);
    float diffuse = max(dot(n, uLightDirection), 0.0);
    float shininess = exp2(10.0 * _Smoothness + 1.0);
    float specular = _Smoothness * pow(max(dot(n, normalize(uLightDirection + toCamera)), 0.0), shininess);
    float edge = 1.0 - max(dot(n, toCamera), 0.0);
    float rim = smoothstep(_RimMin, max(_RimMax, _RimMin + 0.0001), edge) * _RimIntensity;
    vec3 colour = base.rgb * (uAmbientColor + uLightColor * diffuse) + uLightColor * specular +
                  _EmissionColor.rgb + _RimColor.rgb * rim;
    float fogDepth = length(uCameraPosition - vWorldPosition) * uFogDensity;
    float fog = 1.0 - exp(-fogDepth * fogDepth);
    colour = mix(colour, uFogColor, fog);
    fragColor = vec4(colour, clamp(base.a + rim * _RimColor.a, 0.0, 1.0));
}
