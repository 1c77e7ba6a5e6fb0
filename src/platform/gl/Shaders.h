#pragma once
// GLSL 3.30 core sources of the renderer's three programs.

namespace platform::gl::shaders {

// Lit meshes. The renderer hands over world-space vertices, many renderers in one draw. A software
// rasteriser runs the vertex stage and the set-up of every triangle on one thread, and the set-up
// costs grow with what is passed on to the pixels; so the light is worked out per vertex and only
// a colour (with the fog in it) and texture coordinates go on. For the game's flat-faced blocks
// that is exact. Normals are turned with the model matrix, exact for blocks (scaled, then turned).
inline const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform int uUnlit;
uniform vec3 uLightDir;     // the way the sun's light travels
uniform vec3 uLightColor;   // colour x intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;     // start, end
uniform int uPointCount;
uniform vec4 uPointPos[4];  // xyz, range
uniform vec3 uPointColor[4];
out vec4 vColor;
out vec2 vUv;
void main() {
    vec3 toEye = uCameraPos - aPosition;
    float dist = length(toEye);
    vec3 color = aColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(aNormal);
        float sun = max(dot(n, -uLightDir), 0.0);
        // Sky light from above, a little less from below.
        vec3 light = uAmbient * (0.85 + 0.25 * n.y) + uLightColor * sun;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - aPosition;
            float pd = length(d);
            float fall = clamp(1.0 - pd / max(uPointPos[i].w, 0.001), 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(pd, 0.0001)), 0.0) * fall * fall;
        }
        float facing = 1.0 - max(dot(n, toEye / max(dist, 0.0001)), 0.0);
        color = color * light + facing * facing * facing * 0.18 * (uLightColor * 0.5 + uAmbient * 0.5);
    }
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) * 0.55;
    vColor = vec4(mix(color, uFogColor, fog), aColor.a);
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// A texture is lit like the colour it multiplies (the fog tints it a little too).
inline const char* kLitFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uUseTexture;
out vec4 outColor;
void main() {
    vec4 c = vColor;
    if (uUseTexture == 1) c *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    outColor = c;
}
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

// The sky: one triangle over the viewport; each pixel looks up its view direction.
inline const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    // On the far plane: drawn after the opaque meshes, it only fills what they left empty.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform int uUseTexture;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec4 a = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    if (uUseTexture == 1) {
        float u = atan(dir.x, dir.z) / 6.28318530718 + 0.5;
        float v = acos(clamp(dir.y, -1.0, 1.0)) / 3.14159265359;
        outColor = vec4(texture(uTexture, vec2(u, v)).rgb, 1.0);
        return;
    }
    float t = pow(clamp(dir.y, 0.0, 1.0), 0.55);
    vec3 c = mix(uBottom, uTop, t);
    // A faint darker band below the horizon so the ground line reads.
    if (dir.y < 0.0) c *= 1.0 - 0.12 * clamp(-dir.y * 4.0, 0.0, 1.0);
    outColor = vec4(c, 1.0);
}
)";

} // namespace platform::gl::shaders
