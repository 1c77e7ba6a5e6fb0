#pragma once
// GLSL 3.30 core sources of the renderer's programs.

namespace platform::gl::shaders {

// Lit meshes, in one source built with a few switches in front of it (see litSource):
//   INSTANCED     positions and normals in the mesh's own space, turned by a matrix per instance;
//                 otherwise the renderer hands over world-space vertices, many renderers in one draw;
//   SHADOWS n     n = 0, 1 or 2 shadow maps of the sun;
//   SOFT          four shadow lookups per pixel instead of one, for softer edges;
//   SPOTS         up to two spot lights (headlights), lit per pixel;
//   TEXTURED      the base colour is multiplied by a texture.
// Colours are sRGB as the player picks them: they are made linear, lit, fogged and made sRGB again. A
// software rasteriser sets up every triangle on one thread and interpolates every value passed on to
// every pixel, so what can be is worked out per vertex (the sky light, the point lights, the sun's angle,
// the fog, already folded into the colours it dims) and only the shadow and the spot lights per pixel.
// The fog's share f and its colour F fold in as  out = (base + sun*shadow + spots) * (1 - f) * tex
// + emit * (1 - f) + F * f : untextured, the first and last terms are one colour.
inline const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmissive;
#ifdef INSTANCED
layout(location = 5) in mat4 iModel;
layout(location = 9) in mat3 iNormal;
#endif
uniform mat4 uViewProj;
uniform int uUnlit;
uniform vec3 uLightDir;     // the way the sun's light travels
uniform vec3 uLightColor;   // colour x intensity, linear
uniform vec3 uAmbient;      // linear
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec2 uFogRange;     // start, end (everything is sky-coloured there)
uniform vec3 uFogColor;     // linear, the sky's colour at the horizon
uniform int uPointCount;
uniform vec4 uPointPos[4];  // xyz, range
uniform vec3 uPointColor[4];
#if SHADOWS > 0
uniform mat4 uShadowMat;   // world to the first map, 0..1
uniform float uShadowBias; // how far a receiver is pushed out along its normal
out vec4 vShadow;          // place in the first map, depth along the view
#endif
#ifdef SPOTS
out vec3 vWorld;
out vec3 vNormal;
out vec3 vAlbedo;          // dimmed by the fog
#endif
out vec4 vBase;   // lit by everything but the sun and the spots, fogged (untextured: and the glow); alpha
out vec3 vSun;    // what the sun adds where it is not in shadow, fogged
#ifdef TEXTURED
out vec3 vEmit;   // the glow, fogged, and the fog's own colour
out vec2 vUv;
#endif
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
void main() {
#ifdef INSTANCED
    vec3 pos = (iModel * vec4(aPosition, 1.0)).xyz;
    vec3 nrm = iNormal * aNormal;
#else
    vec3 pos = aPosition;
    vec3 nrm = aNormal;
#endif
    vec3 n = nrm / max(length(nrm), 1e-6);
    vec3 toEye = uCameraPos - pos;
    float dist = length(toEye);
    vec3 albedo = toLinear(aColor.rgb);
    vec3 emit = toLinear(aEmissive.rgb);
    vec3 base, sun;
    if (uUnlit != 0) {
        base = albedo;
        sun = vec3(0.0);
    } else {
        // Sky light from above, a little less from below.
        vec3 light = uAmbient * (0.85 + 0.25 * n.y);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - pos;
            float pd = length(d);
            float fall = clamp(1.0 - pd / max(uPointPos[i].w, 0.001), 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(pd, 0.0001)), 0.0) * fall * fall;
        }
        // A soft rim where a face turns away from the eye, so shapes read against each other.
        float facing = 1.0 - max(dot(n, toEye / max(dist, 0.0001)), 0.0);
        base = albedo * light + facing * facing * facing * 0.06 * (uLightColor + uAmbient) * albedo;
        sun = albedo * uLightColor * max(dot(n, -uLightDir), 0.0);
    }
    float f = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    f = f * f * (3.0 - 2.0 * f);
    float clear = 1.0 - f;
#ifdef TEXTURED
    vBase = vec4(base * clear, aColor.a);
    vEmit = emit * clear + uFogColor * f;
    vUv = aUv;
#else
    vBase = vec4((base + emit) * clear + uFogColor * f, aColor.a);
#endif
    vSun = sun * clear;
#if SHADOWS > 0
    vShadow = vec4((uShadowMat * vec4(pos + n * uShadowBias, 1.0)).xyz, dot(pos - uCameraPos, uCameraForward));
#endif
#ifdef SPOTS
    vWorld = pos;
    vNormal = n;
    vAlbedo = uUnlit != 0 ? vec3(0.0) : albedo * clear;
#endif
    gl_Position = uViewProj * vec4(pos, 1.0);
}
)";

inline const char* kLitFragment = R"(
in vec4 vBase;
in vec3 vSun;
#ifdef TEXTURED
in vec3 vEmit;
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWS > 0
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
// The maps share the sun's axes, so the second map's place follows from the first's by a scale and an
// offset on each axis; x and y of both are then moved into their half of the shared texture.
uniform vec3 uSecondScale, uSecondOffset;
uniform vec4 uShadowTile[SHADOWS]; // offset and scale of each map in the shared texture
uniform vec3 uShadowRange;         // depth where the first map ends, where shadows fade, where they end
uniform vec2 uShadowTexel;         // one texel of the shared texture
#endif
#ifdef SPOTS
in vec3 vWorld;
in vec3 vNormal;
in vec3 vAlbedo;
uniform int uSpotCount;
uniform vec4 uSpotPos[2];   // xyz, range
uniform vec4 uSpotDir[2];   // the way it shines, cos of half its cone
uniform vec3 uSpotColor[2];
#endif
out vec4 outColor;
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// c^(1/2.2) within half a step of 255, from three square roots instead of a logarithm and an exponential
// per channel (a software rasteriser pays for both in every pixel).
vec3 toSrgb(vec3 c) {
    vec3 s1 = sqrt(max(c, vec3(0.0)));
    vec3 s2 = sqrt(s1);
    return 0.821380 * s1 + 0.237684 * s2 - 0.057135 * sqrt(s2);
}
#if SHADOWS > 0
// How much of the sun reaches the pixel. The map and the place in it are chosen first and looked up
// once: a software rasteriser runs both sides of a branch for a block of pixels, so a lookup on each side
// costs two. Outside its map a pixel is lit; towards the far end of the reach shadows fade out.
float sunLight() {
    float depth = vShadow.w;
#if SHADOWS > 1
    bool nearMap = depth < uShadowRange.x;
    vec3 s = nearMap ? vShadow.xyz : vShadow.xyz * uSecondScale + uSecondOffset;
    vec4 tile = nearMap ? uShadowTile[0] : uShadowTile[1];
#else
    vec3 s = vShadow.xyz;
    vec4 tile = uShadowTile[0];
#endif
    vec3 inMap = clamp(s, 0.0, 1.0);
    vec2 at = inMap.xy * tile.zw + tile.xy;
#ifdef SOFT
    // Four blended lookups a texel apart: the edge fades over two texels instead of one.
    vec2 d = uShadowTexel * 0.75;
    float lit = 0.25 * (texture(uShadowMap, vec3(at + vec2(-d.x, -d.y), inMap.z)) +
                        texture(uShadowMap, vec3(at + vec2(d.x, -d.y), inMap.z)) +
                        texture(uShadowMap, vec3(at + vec2(-d.x, d.y), inMap.z)) +
                        texture(uShadowMap, vec3(at + vec2(d.x, d.y), inMap.z)));
#else
    float lit = texture(uShadowMap, vec3(at, inMap.z)); // four texels compared and blended
#endif
    float fade = clamp((depth - uShadowRange.y) / max(uShadowRange.z - uShadowRange.y, 0.001), 0.0, 1.0);
    return inMap == s ? mix(lit, 1.0, fade) : 1.0;
}
#endif
void main() {
#if SHADOWS > 0
    float sun = sunLight();
    vec3 lit = vBase.rgb + vSun * sun;
#else
    vec3 lit = vBase.rgb + vSun;
#endif
#ifdef SPOTS
    vec3 n = normalize(vNormal);
    for (int i = 0; i < uSpotCount; ++i) {
        vec3 d = uSpotPos[i].xyz - vWorld;
        float pd = length(d);
        vec3 l = d / max(pd, 0.0001);
        float cone = smoothstep(uSpotDir[i].w, mix(uSpotDir[i].w, 1.0, 0.35), dot(-l, uSpotDir[i].xyz));
        float fall = clamp(1.0 - pd / max(uSpotPos[i].w, 0.001), 0.0, 1.0);
        lit += vAlbedo * uSpotColor[i] * (max(dot(n, l), 0.0) * cone * fall * fall);
    }
#endif
    vec4 c = vec4(lit, vBase.a);
#ifdef TEXTURED
    vec4 t = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    c *= vec4(toLinear(t.rgb), t.a);
    c.rgb += vEmit;
#endif
    outColor = vec4(toSrgb(c.rgb), c.a);
}
)";

// Depth of what casts shadows, seen from the sun (world-space vertices).
inline const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPosition, 1.0); }
)";
inline const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Textured coloured quads: sprites, particles, lines, UI panels, pictures and text.
inline const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aParams;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vParams = aParams;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vParams;
uniform sampler2D uTexture;
out vec4 outColor;
const float kTau = 6.28318530718;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    int mode = int(vParams.x + 0.5);
    if (mode == 1) {
        // Soft round dot; local runs -1..1 across it.
        float d = length(vLocal);
        c.a *= 1.0 - smoothstep(0.35, 1.0, d);
    } else if (mode == 2) {
        // Rounded box; local = pixels from the centre, y down; yz = half size, w = corner radius.
        vec2 q = abs(vLocal) - vParams.yz + vec2(vParams.w);
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.w;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
        c.rgb *= 1.0 - 0.07 * (vLocal.y / max(vParams.z, 1.0));
    } else if (mode == 3) {
        // Radial cut; local -1..1 with y up; y = amount, z = origin (0 bottom, 1 right, 2 top, 3 left),
        // w = +-1 clockwise or the other way, +-2 the same cut out of a disc.
        int o = int(vParams.z + 0.5);
        vec2 dir = o == 0 ? vec2(0.0, -1.0) : o == 1 ? vec2(1.0, 0.0) : o == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
        float a = atan(dir.y * vLocal.x - dir.x * vLocal.y, dot(dir, vLocal)) * sign(vParams.w);
        if (abs(vParams.w) > 1.5) {
            float r = length(vLocal);
            c.a *= clamp((1.0 - r) / max(fwidth(r), 1e-4), 0.0, 1.0);
        }
        if (a < 0.0) a += kTau;
        if (a > vParams.y * kTau) discard;
    }
    if (c.a <= 0.002) discard;
    outColor = c;
}
)";

// The sky: one triangle over the viewport. Each corner passes on the way it looks (the far point less the
// near one, both scaled by the other's w, which is the same all over the screen), so a pixel only
// normalizes it; SKY_TEXTURE is built into its own program, so the plain sky pays nothing for it.
inline const char* kSkyVertex = R"(
uniform mat4 uInverseViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 a = uInverseViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz * a.w - a.xyz * b.w;
    // On the far plane: drawn after the opaque meshes, it only fills what they left empty.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec3 dir = vRay * inversesqrt(max(dot(vRay, vRay), 1e-30));
#ifdef SKY_TEXTURE
    float u = atan(dir.x, dir.z) / 6.28318530718 + 0.5;
    float v = acos(clamp(dir.y, -1.0, 1.0)) / 3.14159265359;
    outColor = vec4(texture(uTexture, vec2(u, v)).rgb, 1.0);
#else
    // Up the sky as the height's 0.55th power, within 0.008 of it, from one square root.
    float y = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(uBottom, uTop, 0.85 * sqrt(y) + 0.15 * y);
    // A faint darker band below the horizon so the ground line reads.
    outColor = vec4(c * (1.0 - 0.12 * clamp(-dir.y * 4.0, 0.0, 1.0)), 1.0);
#endif
}
)";

} // namespace platform::gl::shaders
