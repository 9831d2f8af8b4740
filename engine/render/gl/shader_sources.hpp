#pragma once
// The renderer's two programs.
//
// Lit meshes: per-instance model and normal matrices (so meshes that share a material
// draw in one instanced call), lighting in world space: one directional light with
// ambient, a Blinn-Phong highlight, a rim light and emission; or unlit colour x texture
// (four kinds of fragment program: see MeshShading).
//
// Quads: pre-transformed corners with a colour each, texture x colour. Sprites, blob
// shadows, the UI, text and overlays all go through it. Text's glyph atlases hold one
// channel (coverage in red; WebGL2 has no texture swizzle), drawn as white x coverage.
#include <string>

namespace eng::gl::shaders {

inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // xy scale, zw offset
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

// The mesh fragment program comes in four kinds, chosen per material: lit or unlit,
// with or without a texture. A software rasterizer runs both sides of a branch on a
// uniform, so the lighting of an unlit trail or the texture lookup of a plain colour
// would be paid on every pixel; the kinds leave out what a material does not use.
// meshFragment() puts the kind's #defines after the version line.
inline constexpr const char* kMeshFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
#ifdef HR_TEXTURED
uniform sampler2D uTexture;
#endif
#ifdef HR_LIT
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uSpecular;
uniform float uShininess;
uniform float uRim;
uniform vec3 uEmission;
#endif
out vec4 fragColor;
void main() {
    vec4 base = uColor;
#ifdef HR_TEXTURED
    base *= texture(uTexture, vUv);
#endif
#ifndef HR_LIT
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;  // the back of a double-sided sheet
    vec3 toLight = -uLightDirection;
    vec3 toEye = normalize(uEye - vWorld);
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 h = normalize(toLight + toEye);
    float highlight = diffuse > 0.0 ? uSpecular * pow(max(dot(n, h), 0.0), uShininess) : 0.0;
    float rim = uRim * pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * highlight +
               (uLightColor + uAmbient) * rim + uEmission;
    fragColor = vec4(lit, base.a);
#endif
}
)";

struct MeshShading {
    bool lit = true;
    bool textured = true;
    // 0..3, the index of the kind among the renderer's programs.
    constexpr int index() const { return (lit ? 0 : 1) | (textured ? 0 : 2); }
    static constexpr MeshShading ofIndex(int i) { return {(i & 1) == 0, (i & 2) == 0}; }
};
inline constexpr int kMeshShadingKinds = 4;

inline std::string meshFragment(MeshShading kind) {
    std::string s = "#version 330 core\n";
    if (kind.lit) s += "#define HR_LIT 1\n";
    if (kind.textured) s += "#define HR_TEXTURED 1\n";
    return s + kMeshFragmentBody;
}

inline constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (uCoverage) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = t * vColor;
}
)";

}  // namespace eng::gl::shaders
