// The renderer's shaders and the program builder. Written to the GLSL ES 3.00 subset so the
// same text runs on desktop GL 3.3 and on phone GPUs.
#include "engine/render/shaders.h"

#include "engine/render/gl.h"

#include <vector>

namespace engine {

namespace shaders {

// One text, several programs: TEXTURED, SHADOWS, POINT_LIGHTS and SPECULAR are defined per
// variant, so a plain untextured wall pays for no texture fetch, no shadow taps, no light loop and
// no per-pixel lighting. On a software rasteriser every instruction of the fragment shader is paid
// per pixel, so whatever is constant over a flat-shaded face (the hemisphere's ambient and the
// sun's light, the fog factor) is worked out per vertex; only shiny materials (paint, chrome,
// glass), whose highlight moves across a face, are lit per pixel.
// Colours are authored as sRGB: lighting squares them into linear light, and a filmic curve (with
// the display's gamma folded in) brings the sum back, rolling highlights off instead of clipping.
// Linear light to display values: a filmic toe and shoulder with the display's gamma built in.
// Both stages of the lit program have it (it comes in with the variant's defines).
const char* const kFilmic = R"(
vec3 filmic(vec3 c) {
    vec3 x = max(c - 0.004, 0.0);
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
)";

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
uniform vec3 uGroundAmbient;
uniform vec4 uFogPlane;
uniform int uUnlit;
#ifdef TEXTURED
uniform vec4 uUvTransform;
uniform int uTileBySize;
out vec2 vUv;
#endif
#if defined(SHADOWS) || defined(SPECULAR)
uniform mat4 uShadowMatrix;
out vec4 vShadowPosition;
out vec3 vSunLight;
#endif
#if defined(POINT_LIGHTS) || defined(SPECULAR)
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
    // Hemisphere ambient: the sky's light from above, the ground's bounce from below.
    vLight = mix(uGroundAmbient, uAmbient, 0.5 + 0.5 * n.y);
#if defined(SHADOWS) || defined(SPECULAR)
    vSunLight = sun;
    vShadowPosition = uShadowMatrix * world;
#else
    vLight += sun;
#endif
#if !defined(SHADOWS) && !defined(SPECULAR) && !defined(POINT_LIGHTS)
    // Matt surfaces lit by the sky and the sun alone: the light's display value is worked out
    // here, once a vertex. With colours squared into linear light, a surface of colour c under
    // light L shows as c times the curve of L, so the pixel only multiplies.
    vLight = filmic(vLight);
#endif
    if (uUnlit != 0) {
        vLight = vec3(1.0);
        vFog = 0.0;
#if defined(SHADOWS) || defined(SPECULAR)
        vSunLight = vec3(0.0);
#endif
    }
#if defined(POINT_LIGHTS) || defined(SPECULAR)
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

const char* const kLitFragment = R"(
#define MAX_POINT_LIGHTS 8
in vec3 vLight;
in float vFog;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform int uUnlit;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTexture;
// The light of lit rooms at night (black by day): texels of alpha below 1 give it off.
uniform vec3 uWindowGlow;
#endif
#if defined(SHADOWS) || defined(SPECULAR)
in vec4 vShadowPosition;
in vec3 vSunLight;
#endif
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
#endif
#if defined(POINT_LIGHTS) || defined(SPECULAR)
in vec3 vWorldPosition;
in vec3 vNormal;
#endif
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec4 uPointPosition[MAX_POINT_LIGHTS];
uniform vec3 uPointColor[MAX_POINT_LIGHTS];
#endif
#ifdef SPECULAR
uniform vec3 uEyePosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uGroundAmbient;
uniform float uSpecular;
uniform float uGlossiness;
#endif

out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec4 texel = texture(uMainTexture, vUv);
    vec4 albedo = texel * uColor;
    vec3 emission = uEmission + uWindowGlow * (1.0 - texel.a);
#else
    vec4 albedo = uColor;
    vec3 emission = uEmission;
#endif
    if (uUnlit != 0) {
        fragColor = vec4(albedo.rgb + emission, albedo.a);
        return;
    }
    vec3 light = vLight;
    float visible = 1.0;
#ifdef SHADOWS
    // One compare of a linearly filtered shadow map is already a 2x2 percentage-closer filter.
    // Faces turned from the sun skip the lookup (a whole block of pixels at a time).
    if (vSunLight.r + vSunLight.g + vSunLight.b > 0.0) {
        vec3 p = vShadowPosition.xyz / vShadowPosition.w;
        if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
            visible = texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
    }
#endif
    // The open sky lights what the sun cannot reach more than the hemisphere ambient alone says:
    // a shadow keeps 30 % of the sun's diffuse light (its highlight goes entirely).
    float sunShare = 0.3 + 0.7 * visible;
#if defined(SHADOWS) || defined(SPECULAR) || defined(POINT_LIGHTS)
    // Light that changes across a face (shadow edges, highlights, lamps) is summed per pixel in
    // linear terms and brought to the display here.
    vec3 base = albedo.rgb * albedo.rgb;
    vec3 color;
#ifdef SPECULAR
    // Per pixel: the sun's diffuse light on the smooth normal, a Blinn-Phong highlight and the
    // sky mirrored more strongly at grazing angles.
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEyePosition - vWorldPosition);
    float ndl = max(dot(n, uSunDirection), 0.0);
    light += uSunColor * (ndl * sunShare);
    float ndh = max(dot(n, normalize(uSunDirection + v)), 0.0);
    float highlight = pow(ndh, uGlossiness) * (uGlossiness + 8.0) * 0.04 * visible * min(ndl * 4.0, 1.0);
    float grazing = 1.0 - max(dot(n, v), 0.0);
    float g2 = grazing * grazing;
    float reflectance = uSpecular * (0.2 + 0.8 * g2 * g2);
    vec3 r = reflect(-v, n);
    vec3 sky = r.y > 0.0 ? mix(uFogColor * uFogColor, uSkyZenith, sqrt(r.y)) : uGroundAmbient * 0.5;
    color = mix(base * light, sky, reflectance) + uSunColor * (highlight * uSpecular);
#else
#ifdef SHADOWS
    light += vSunLight * sunShare;
#endif
    color = base * light;
#endif
#ifdef POINT_LIGHTS
#ifndef SPECULAR
    vec3 n = normalize(vNormal);
#endif
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPosition[i].xyz - vWorldPosition;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
        lamps += uPointColor[i] * (fall * fall) * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
    color += base * lamps;
#endif
    color = filmic(color + emission * emission);
#else
    // The light arrives already on the display's scale (see the vertex stage).
    vec3 color = albedo.rgb * light + emission;
#endif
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

// The sky behind the scene: a gradient from the horizon colour (the fog's, so far things melt
// into it) up to the zenith, a haze band where the ground meets it, the sun's disc and glow, and
// (CLOUDS) a layer of clouds drifting on a plane high above. Drawn after the opaque pass at the
// far plane, so only pixels that nothing covered are shaded.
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

const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uToSun;
uniform vec3 uSunTint;
#ifdef CLOUDS
uniform sampler2D uClouds;
uniform vec2 uCloudShift;
#endif
out vec4 fragColor;
void main() {
    vec3 d = vDirection * inversesqrt(dot(vDirection, vDirection));
    float up = clamp(d.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, sqrt(up));
    // Below the horizon line the distance is a little hazier and darker.
    c = mix(c, uHorizon * 0.88, clamp(-d.y * 6.0, 0.0, 1.0));
    float s = max(dot(d, uToSun), 0.0);
    float s4 = s * s;
    s4 *= s4;
    float glow = s4 * s4;
    c += uSunTint * (glow * 0.35 + glow * glow * glow * 0.3);
#ifdef CLOUDS
    if (d.y > 0.0) {
        vec4 cloud = texture(uClouds, d.xz / (d.y + 0.12) * 0.18 + uCloudShift);
        // Lit from the sun's side, thinning out towards the horizon.
        vec3 tone = mix(vec3(0.78, 0.8, 0.86), vec3(1.0), cloud.rgb) + uSunTint * glow * 0.4;
        c = mix(c, tone, cloud.a * min(d.y * 5.0, 1.0) * 0.9);
    }
#endif
    c = mix(c, uSunTint, smoothstep(0.9993, 0.9997, s));
    fragColor = vec4(c, 1.0);
}
)";

// Edge smoothing after the scene when multisampling is not to be had: where the luminance of a
// pixel's corners says an edge crosses it, blend along the edge (FXAA's cheap form: five taps on
// flat ground, nine on an edge). Also scales a reduced-resolution scene up to the output.
const char* const kFxaaVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kFxaaFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uScene, vUv).rgb;
    float lNW = luma(texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
    float lNE = luma(texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb);
    float lSW = luma(texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
    float lSE = luma(texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb);
    float lM = luma(m);
    float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (hi - lo < max(0.05, hi * 0.15)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2((lSW + lSE) - (lNW + lNE), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -6.0, 6.0) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4(lB < lo || lB > hi ? a : b, 1.0);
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
