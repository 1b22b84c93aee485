#version 330 core
// Oobleck: a thick, glossy goo. Soft wrapped light and light passing through thin parts stand in for
// translucency (the box stays opaque, so pools need no sorting); a soft highlight and a sky sheen at
// grazing angles make it wet; _RimColor glows where the surface turns away, from _RimMin up to _RimMax.
// _BaseColor darkens the whole body when a pool turns solid; its alpha is not used. Fogged as lit is.
precision highp float;

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;  // where the sun's map sees this point, in its texture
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
uniform sampler2D _BaseMap;
uniform vec4 _RimColor;
uniform float _RimMin;
uniform float _RimMax;
uniform float _RimIntensity;

layout(location = 0) out vec4 fragColor;

// Terms a draw's program may leave out (each 1 unless the renderer defined it 0 above).
#ifndef SHADOW
#define SHADOW 1
#endif
#ifndef BASE_MAP
#define BASE_MAP 1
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
    vec4 base = _BaseColor;
#if BASE_MAP
    base *= texture(_BaseMap, vUv);
#endif
    float facing = max(dot(n, toCamera), 0.0);

    float wrapped = max((dot(n, uLightDirection) + 0.25) / 1.25, 0.0);
    // Light that entered the goo and leaves towards the eye: strongest looking into the light.
    float into = max(dot(toCamera, -uLightDirection + 0.4 * n), 0.0);
    float through = into * into * into * 0.35;
    // Thick goo soaks up its own colour: deeper tint where it is seen face on.
    vec3 body = base.rgb * mix(1.0, 0.72, facing);
    vec3 sun = uLightColor * SunLight();
    vec3 colour = body * (uAmbientColor + sun * (wrapped + through)) + _EmissionColor.rgb;

    vec3 halfway = normalize(uLightDirection + toCamera);
    float along = dot(n, halfway);
    float highlight = Highlight(along, vSpread) * (0.25 + 0.75 * _Smoothness);
    float broad = Highlight(along, 0.15 * vSpread) * 0.06;
    float grazing = 1.0 - facing;
    float grazing2 = grazing * grazing;
    float fresnel = 0.04 + 0.96 * grazing2 * grazing2 * grazing;
    colour += sun * (highlight + broad) + (0.6 * uAmbientColor + 0.4 * base.rgb) * fresnel * 0.5 * _Smoothness;

    float rim = smoothstep(_RimMin, max(_RimMax, _RimMin + 0.0001), 1.0 - facing) * _RimIntensity;
    colour += _RimColor.rgb * rim;
#if FOG
    float fog = 1.0 - exp(-eyeDistance2 * uFogDensity * uFogDensity);
    colour = mix(colour, uFogColor, fog);
#endif
    // Opaque whatever _BaseColor's alpha: darkening halves all four channels, and the goo must not thin.
    fragColor = vec4(colour, 1.0);
}
