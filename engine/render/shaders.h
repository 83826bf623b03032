// Private to engine/render: GLSL bodies shared by desktop GL 3.3 and OpenGL ES 3.0 (the version
// line and precision are prepended when the program is built).
#pragma once

namespace engine::shaders {

inline constexpr int kMaxPointLights = 8;

// Instanced, lit, fogged, optionally shadowed surfaces.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Instanced depth-only pass for the sun's shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Textured, vertex-coloured triangles: particles, trails, UI.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

} // namespace engine::shaders
