// Private to engine/render: GLSL bodies shared by desktop GL 3.3 and OpenGL ES 3.0 (the version
// line and precision are prepended when the program is built).
#pragma once

namespace engine::shaders {

inline constexpr int kMaxPointLights = 8;

// Instanced, lit, fogged, optionally shadowed surfaces; variants by the defines below. kFilmic
// (the tone curve) goes in after the defines of every variant.
extern const char* const kFilmic;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
inline constexpr int kLitTextured = 1, kLitShadows = 2, kLitPointLights = 4, kLitSpecular = 8,
                     kLitVariants = 16;
// Instanced depth-only pass for the sun's shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky behind the opaque scene (no vertex data: one screen-covering triangle); CLOUDS adds
// the cloud layer.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The edge-smoothing pass from the scene's colour texture to the output (one covering triangle).
extern const char* const kFxaaVertex;
extern const char* const kFxaaFragment;
// Textured, vertex-coloured triangles: particles, trails, UI.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

} // namespace engine::shaders
