#pragma once
// GLSL 3.30 core sources of the renderer's three programs.

namespace platform::gl::shaders {

// Lit meshes, drawn instanced: one instance per renderer (model matrix, colour, normal matrix).
inline const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iNormal0;
layout(location = 9) in vec4 iNormal1;
layout(location = 10) in vec4 iNormal2;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
    vUv = aUv;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

inline const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uUseTexture;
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
out vec4 outColor;
void main() {
    vec4 base = vColor;
    if (uUseTexture == 1) base *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 toEye = normalize(uCameraPos - vWorld);
        float sun = max(dot(n, -uLightDir), 0.0);
        // Sky light from above, a little bounce from below.
        vec3 ambient = uAmbient * (0.85 + 0.25 * n.y);
        vec3 light = ambient + uLightColor * sun;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float fall = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * fall * fall;
        }
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.18;
        color = base.rgb * light + rim * (uLightColor * 0.5 + uAmbient * 0.5);
    }
    float dist = length(uCameraPos - vWorld);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) * 0.55;
    outColor = vec4(mix(color, uFogColor, fog), base.a);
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
        // w = 1 clockwise, -1 the other way.
        int o = int(vParams.z + 0.5);
        vec2 dir = o == 0 ? vec2(0.0, -1.0) : o == 1 ? vec2(1.0, 0.0) : o == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
        float a = atan(dir.y * vLocal.x - dir.x * vLocal.y, dot(dir, vLocal)) * vParams.w;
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
