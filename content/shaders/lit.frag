#version 330 core
// Sun (with its shadow), ambient, base colour (times _BaseMap and vertex colour), emission; _Smoothness: a highlight, _Glint: a sweeping shine.
precision highp float;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;  // where the sun's map sees this point, in its texture
in vec4 vColor;
flat in float vSpread;  // the highlight's exponent over 16

uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;  // 0: no fog
uniform float uShadowStrength;  // 0: no shadow this frame
uniform float uShadowLimit;     // the map fills its texture's corner up to this, in x and y
uniform highp sampler2DShadow uShadowMap;

uniform vec4 _BaseColor;
uniform vec4 _EmissionColor;
uniform float _Smoothness;
uniform float _Glint;  // a bright band that sweeps over the surface now and then (coins); 0: none
uniform float uTime;   // seconds, for the glint
uniform sampler2D _BaseMap;

layout(location = 0) out vec4 fragColor;

// Terms a draw's program may leave out (each 1 unless the renderer defined it 0 above).
#ifndef SHADOW
#define SHADOW 1
#endif
#ifndef BASE_MAP
#define BASE_MAP 1
#endif
#ifndef GLINT
#define GLINT 1
#endif
#ifndef FOG
#define FOG 1
#endif

// 1 in full light, down to 1 - uShadowStrength in the sun's shadow. One look-up: the map's hardware
// comparison with linear filtering softens the edge over 2×2 texels. Outside the map is lit.
float SunLight() {
#if !SHADOW
    return 1.0;
#else
    if (uShadowStrength <= 0.0) return 1.0;
    if (vShadow.x <= 0.0 || vShadow.x >= uShadowLimit || vShadow.y <= 0.0 || vShadow.y >= uShadowLimit ||
        vShadow.z >= 1.0)
        return 1.0;
    return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, vShadow));
#endif
}

// x^(16 spread) as (1 - (1 - x) spread)^16: the same core and nearly the same falloff as pow, without its
// logarithm and exponential, which a software rasteriser works out with long polynomials on every pixel.
float Highlight(float along, float spread) {
    float t = max(1.0 - (1.0 - along) * spread, 0.0);
    t *= t;
    t *= t;
    t *= t;
    return t * t;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uCameraPosition - vWorldPosition;
    float eyeDistance2 = dot(toEye, toEye);  // the fog's too
    vec3 toCamera = toEye * inversesqrt(eyeDistance2);
    vec4 base = _BaseColor * vColor;
#if BASE_MAP
    base *= texture(_BaseMap, vUv);
#endif
    float diffuse = max(dot(n, uLightDirection), 0.0);
    float specular = _Smoothness * Highlight(dot(n, normalize(uLightDirection + toCamera)), vSpread);
    vec3 sun = uLightColor * SunLight();
    vec3 colour = base.rgb * (uAmbientColor + sun * diffuse) + sun * specular +
                  _EmissionColor.rgb;
#if GLINT
    // A diagonal band through world space, crossing an object in a flash once every 1.6 s.
    float sweep = fract(dot(vWorldPosition, vec3(0.45, 0.6, 0.3)) * 0.35 - uTime * 0.62);
    colour += _Glint * uLightColor * (1.0 - smoothstep(0.0, 0.05, abs(sweep - 0.5)));
#endif
#if FOG
    float fog = 1.0 - exp(-eyeDistance2 * uFogDensity * uFogDensity);
    colour = mix(colour, uFogColor, fog);
#endif
    fragColor = vec4(colour, base.a);
}
