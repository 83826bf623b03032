// The renderer's shaders and the program builder. Written to the GLSL ES 3.00 subset so the
// same text runs on desktop GL 3.3 and on phone GPUs.
#include "engine/render/shaders.h"

#include "engine/render/gl.h"

#include <vector>

namespace engine {

namespace shaders {

// One text, several programs: TEXTURED, SHADOWS and POINT_LIGHTS are defined per variant, so a
// plain untextured wall pays for no texture fetch, no shadow taps and no light loop. On a software
// rasteriser every instruction of the fragment shader is paid per pixel, so whatever is constant
// over a flat-shaded face (ambient and sun light, the fog factor) is worked out per vertex.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec4 uFogPlane;
uniform int uUnlit;
#ifdef TEXTURED
uniform vec4 uUvTransform;
uniform int uTileBySize;
out vec2 vUv;
#endif
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadowPosition;
out vec3 vSunLight;
#endif
#ifdef POINT_LIGHTS
out vec3 vWorldPosition;
out vec3 vNormal;
#endif

out vec3 vLight;
out float vFog;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of rotation*scale without a matrix inverse: divide by the squared scale.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    // Fog by depth along the view: linear in the position, so interpolating it is exact.
    vFog = dot(uFogPlane.xyz, world.xyz) + uFogPlane.w;
    vec3 sun = uSunColor * max(dot(n, uSunDirection), 0.0);
    vLight = uAmbient * (0.8 + 0.2 * n.y);
#ifdef SHADOWS
    vSunLight = sun;
    vShadowPosition = uShadowMatrix * world;
#else
    vLight += sun;
#endif
    if (uUnlit != 0) {
        vLight = vec3(1.0);
        vFog = 0.0;
#ifdef SHADOWS
        vSunLight = vec3(0.0);
#endif
    }
#ifdef POINT_LIGHTS
    vWorldPosition = world.xyz;
    vNormal = n;
#endif
#ifdef TEXTURED
    vec2 uv = aUv;
    if (uTileBySize != 0) {
        // A box face's u and v run along the two axes across its normal: x faces along z and y,
        // y faces along x and z, z faces along x and y.
        vec3 size = sqrt(s2);
        vec3 a = abs(aNormal);
        uv *= a.x > 0.5 ? size.zy : (a.y > 0.5 ? size.xz : size.xy);
    }
    vUv = uv * uUvTransform.xy + uUvTransform.zw;
#endif
    gl_Position = uViewProjection * world;
}
)";

// vFog is clamped here rather than in kLitVertex because a large triangle can have corners well
// outside 0 to 1, and clamping those before interpolation would bend the fog. A point light's w is
// its reach: at 5 units from a light with w 10, fall is 0.5 and the light is scaled by 0.25, and
// from 10 units on it adds nothing. The shadow lookup takes coordinates in 0 to 1, so
// uShadowMatrix must already include the shift from clip space; positions outside the map count as
// sunlit. MAX_POINT_LIGHTS must match kMaxPointLights and the arrays in PassConstants.
const char* const kLitFragment = R"(
#define MAX_POINT_LIGHTS 8
in vec3 vLight;
in float vFog;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTexture;
#endif
#ifdef SHADOWS
in vec4 vShadowPosition;
in vec3 vSunLight;
uniform highp sampler2DShadow uShadowMap;
#endif
#ifdef POINT_LIGHTS
in vec3 vWorldPosition;
in vec3 vNormal;
uniform int uPointCount;
uniform vec4 uPointPosition[MAX_POINT_LIGHTS];
uniform vec3 uPointColor[MAX_POINT_LIGHTS];
#endif

out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTexture, vUv) * uColor;
#else
    vec4 albedo = uColor;
#endif
    vec3 light = vLight;
#ifdef SHADOWS
    // One compare of a linearly filtered shadow map is already a 2x2 percentage-closer filter.
    // Faces turned from the sun skip the lookup (a whole block of pixels at a time).
    if (vSunLight.r + vSunLight.g + vSunLight.b > 0.0) {
        vec3 p = vShadowPosition.xyz / vShadowPosition.w;
        float visible = 1.0;
        if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
            visible = texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
        light += vSunLight * visible;
    }
#endif
#ifdef POINT_LIGHTS
    vec3 n = normalize(vNormal);
    for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPosition[i].xyz - vWorldPosition;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i] * (fall * fall) * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
#endif
    vec3 color = albedo.rgb * light + uEmission;
    fragColor = vec4(mix(color, uFogColor, clamp(vFog, 0.0, 1.0)), albedo.a);
}
)";

// The position and the four model columns sit at the same attribute locations as in kLitVertex (0
// and 3 to 6), so one vertex layout can feed both programs; moving a location in one means moving
// it in the other. Normal and uv are left out because only depth is produced.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Depth only: the shadow framebuffer has no colour to write.
const char* const kShadowFragment = R"(
void main() {}
)";

// A gradient behind the scene, from the horizon colour (the fog's, so far things melt into it)
// up to the zenith. Drawn after the opaque pass at the far plane, so only pixels that nothing
// covered are shaded.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 a = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The direction arrives unnormalised, since it is interpolated across one big triangle, so its
// length is divided out per pixel. The square root makes the colour change fastest near the
// horizon: a height of 0.25 is already half way to the zenith colour. Directions below the horizon
// clamp to 0 and get the plain horizon colour.
const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    float up = clamp(vDirection.y * inversesqrt(dot(vDirection, vDirection)), 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uZenith, sqrt(up)), 1.0);
}
)";

// Positions are used as they come, with no model matrix, so the caller must place each corner
// itself. Locations 0, 1 and 2 follow the field order of SpriteVertex (3, 2 and 4 floats).
// Location 1 is the uv here but the normal in kLitVertex, so the two layouts cannot share a vertex
// array.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPosition;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPosition = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fog here goes by straight distance from the eye, not by depth along the view as in the lit
// program. With a range of 100 to 600, a pixel 350 away is mixed half way to the fog colour. A
// range whose end is not beyond its start turns fog off, which also avoids dividing by zero. Only
// the colour is mixed; alpha stays, so a fogged sprite keeps its coverage.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPosition;
uniform sampler2D uTexture;
uniform vec3 uEyePosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uTexelMode;
out vec4 fragColor;
void main() {
    // 0 the picture's colour; 1 coverage in alpha only, the colour from the vertices (text
    // images); 2 no picture at all, so plain panels pay for no texture fetch.
    vec4 t = vec4(1.0);
    if (uTexelMode != 2) t = texture(uTexture, vUv);
    if (uTexelMode == 1) t = vec4(1.0, 1.0, 1.0, t.a);
    vec4 c = t * vColor;
    if (uFogRange.y > uFogRange.x) {
        float f = clamp((distance(vWorldPosition, uEyePosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f);
    }
    fragColor = c;
}
)";

} // namespace shaders

namespace gl {
namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in `error`. Needs a current
// GL context, as even the choice of header asks the context which kind of GL it is.
GLuint compile(GLenum stage, const char* name, const char* defines, const char* body, std::string& error) {
    // GLSL ES gives fragment shaders no default precision for floats, so the ES header must set
    // one or the bodies would not compile there.
    const char* header = epoxy_is_desktop_gl()
                             ? "#version 330 core\n"
                             : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // GL joins the three strings in this order, and #version has to come before the defines and
    // the code. Each body opens with a line break, so the last define may lack one, but several
    // defines need line breaks between them.
    const char* sources[3] = {header, defines, body};
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 3, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the closing zero and is 0 when there is no log. Keeping at
        // least one zeroed char makes data() a valid empty string in that case.
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                " did not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Both stages get the same defines, because an `out` that a define switches on in the vertex body
// needs its matching `in` in the fragment body. Returns a linked program that the caller owns, or
// 0 with `error` filled; on each failure path the GL objects made so far are deleted first.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string& error,
                    const std::string& defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, name, defines.c_str(), vertexBody, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, name, defines.c_str(), fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and lives on until its program goes. Dropping
    // both here, before the link result is known, means that from now on the program is the only
    // object left to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // Two stages that compile alone can still fail together, for example when an `in` and its
    // `out` differ in type, so the link has its own check and log.
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("shader ") + name + " did not link: " + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The names are string literals, so the result stays valid and must not be freed. Codes not listed
// share one general text, so a caller that needs the number has to print it too.
const char* errorName(GLenum e) {
    switch (e) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "GL error";
    }
}

} // namespace gl
} // namespace engine
