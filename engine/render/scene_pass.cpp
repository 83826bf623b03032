// A camera's scene pass: the lights that reach it, the sun's shadow map, the lit instanced draws
// near to far (opaque, then the sky in the pixels left over, then the see-through ones), then the
// effects and the world-space UI.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/surface_patterns.h"
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr float kShadowDistance = 90.0f;   // metres of sun shadows in front of the camera
constexpr float kShadowBackReach = 150.0f; // casters this far towards the sun still count

} // namespace

std::vector<std::size_t> Renderer::Impl::uploadInstances(const std::vector<const DrawGroup*>& groups) {
    std::vector<std::size_t> first;
    first.reserve(groups.size());
    std::size_t total = 0;
    for (const DrawGroup* g : groups) {
        first.push_back(total);
        total += g->instances.size();
    }
    instanceData.resize(total * 16);
    for (std::size_t i = 0; i < groups.size(); ++i)
        std::memcpy(&instanceData[first[i] * 16], groups[i]->instances.data(),
                    groups[i]->instances.size() * sizeof(Mat4));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Fresh storage of just the size needed each pass: the driver never waits for last frame's
    // draws, and a software one has no spare capacity to clear.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)),
                 instanceData.empty() ? nullptr : instanceData.data(), GL_STREAM_DRAW);
    return first;
}

void Renderer::Impl::drawGroup(const DrawGroup& g, std::size_t firstInstance) {
    GpuMesh* m = meshFor(g.mesh);
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(firstInstance * sizeof(Mat4) + k * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(g.instances.size()));
    ++stats.drawCalls;
}

bool Renderer::Impl::renderShadowMap(const Light& sun, const Camera& camera, const Frustum& seen, float far,
                                     Mat4& shadowMatrix) {
    Vec3 f = normalize(sun.object().forward());
    Vec3 up = std::fabs(f.y) > 0.99f ? Vec3::forward() : Vec3::up();
    Vec3 s = normalize(cross(up, f));
    Vec3 u = cross(f, s);
    float reach = std::min(kShadowDistance, far);
    float radius = reach * 0.5f;
    Vec3 eye = camera.object().position();
    Vec3 center = eye + camera.object().forward() * (reach * 0.45f);
    // Snap the box to whole shadow texels so the edges do not crawl as the camera moves.
    float texel = 2 * radius / static_cast<float>(shadowSize);
    float cx = std::floor(dot(s, center) / texel) * texel, cy = std::floor(dot(u, center) / texel) * texel;
    float cz = dot(f, center);
    Mat4 view = Mat4::view(s, u, f, Vec3::zero());
    Mat4 proj = Mat4::orthographic(cx - radius, cx + radius, cy - radius, cy + radius,
                                   cz - radius - kShadowBackReach, cz + radius);
    Mat4 lightVp = proj * view;
    Frustum box(lightVp);
    // A caster darkens only what lies down-sun of it, no further than the box's far side; the
    // lookup filters over two texels. Casters whose shadow misses the view are left out.
    const float shadowEnd = cz + radius, lookupReach = 2 * texel;
    const auto& groups = drawList.group(
        [&](const DrawItem& it) {
            if (!it.castShadows || !box.intersectsSphere(it.center, it.radius) ||
                (it.drawDistance > 0 && distance(it.center, eye) - it.radius > it.drawDistance))
                return false;
            Vec3 shadowTip = it.center + f * std::max(0.0f, shadowEnd - dot(f, it.center));
            return seen.intersectsSweptSphere(it.center, shadowTip, it.radius + lookupReach);
        },
        center);
    std::vector<std::size_t> first = uploadInstances(groups);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The sides turned from the sun give each closed mesh its whole outline, and the ground, which
    // faces the sun and could only shadow itself, costs no fill at all.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram);
    setMat4(shadowViewProjection, lightVp);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i]->material->transparent()) continue;
        drawGroup(*groups[i], first[i]);
        stats.shadowCasters += static_cast<int>(groups[i]->instances.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    Mat4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    shadowMatrix = bias * lightVp;
    return true;
}

Renderer::Impl::SceneLights Renderer::Impl::pickLights(World& world, Vec3 eye, float far, bool atNight) {
    // The sun is the first enabled directional light; lamps are the point lights nearest the eye
    // (street lamps and headlights only at night).
    SceneLights lights;
    for (Light* l : Light::allInWorld(world)) {
        if (l->nightOnly && !atNight) continue;
        if (l->type == Light::Type::Directional) {
            if (!lights.sun) lights.sun = l;
        } else if (distance(l->object().position(), eye) - l->range < far) {
            lights.points.push_back(l);
        }
    }
    auto reach = [&](const Light* l) { return distance(l->object().position(), eye) - l->range; };
    std::sort(lights.points.begin(), lights.points.end(),
              [&](const Light* a, const Light* b) { return reach(a) < reach(b); });
    if (lights.points.size() > static_cast<std::size_t>(shaders::kMaxPointLights))
        lights.points.resize(shaders::kMaxPointLights);
    return lights;
}

bool Renderer::Impl::clearForCamera(const Camera& camera, bool first) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sceneW, sceneH);
    glDepthMask(GL_TRUE);
    bool clearsColour = camera.clearFlags == Camera::Clear::Color || first;
    // A sky covers every pixel the scene leaves, so its camera clears depth only.
    bool sky = clearsColour && look.zenith.a > 0;
    GLbitfield clear = 0;
    if (clearsColour)
        clear |= (sky ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT;
    else if (camera.clearFlags == Camera::Clear::DepthOnly)
        clear |= GL_DEPTH_BUFFER_BIT;
    glClearColor(look.horizon.r, look.horizon.g, look.horizon.b, 1);
    if (clear) glClear(clear);
    return sky;
}

void Renderer::Impl::setPassConstants(const Camera& camera, const Mat4& vp, const Mat4& shadowMatrix,
                                      const SceneLights& lights, const FogParams& fog) {
    const Light* sun = lights.sun;
    const std::vector<Light*>& points = lights.points;
    Vec3 eye = camera.object().position();
    ++pass;
    PassConstants& c = constants;
    c.viewProjection = vp;
    c.shadowMatrix = shadowMatrix;
    c.toSun = sun ? -normalize(sun->object().forward()) : Vec3::up();
    Color sunColor = !sun ? Color::black() : look.night ? night.moon : sun->color;
    float sunI = !sun ? 0 : look.night ? night.moonIntensity : sun->intensity;
    c.sunColor = {sunColor.r * sunColor.r * sunI, sunColor.g * sunColor.g * sunI,
                  sunColor.b * sunColor.b * sunI};
    // Lighting sums light in linear terms: the authored (sRGB) light colours are squared.
    auto linear = [](Color k) { return Vec3{k.r * k.r, k.g * k.g, k.b * k.b}; };
    c.ambient = linear(look.night ? night.ambient : ambientLight);
    c.groundAmbient = linear(look.night ? night.ground : groundLight);
    c.skyZenith = linear(look.zenith.a > 0 ? look.zenith : look.horizon);
    c.eye = eye;
    c.fogColor = {fog.color.r, fog.color.g, fog.color.b};
    // The fog factor as a plane: 0 at fog.start metres along the view, 1 at fog.end.
    Vec3 ahead = normalize(camera.object().forward());
    if (fog.end > fog.start) {
        float k = 1.0f / (fog.end - fog.start);
        c.fogPlane[0] = ahead.x * k, c.fogPlane[1] = ahead.y * k, c.fogPlane[2] = ahead.z * k;
        c.fogPlane[3] = -(dot(ahead, eye) + fog.start) * k;
    } else {
        c.fogPlane[0] = c.fogPlane[1] = c.fogPlane[2] = 0, c.fogPlane[3] = -1;
    }
    std::fill(std::begin(c.pointPosition), std::end(c.pointPosition), 0.0f);
    std::fill(std::begin(c.pointColor), std::end(c.pointColor), 0.0f);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3 p = points[i]->object().position();
        c.pointPosition[i * 4] = p.x, c.pointPosition[i * 4 + 1] = p.y, c.pointPosition[i * 4 + 2] = p.z,
                            c.pointPosition[i * 4 + 3] = std::max(points[i]->range, 0.01f);
        Color pc = points[i]->color;
        float in = points[i]->intensity;
        c.pointColor[i * 3] = pc.r * pc.r * in, c.pointColor[i * 3 + 1] = pc.g * pc.g * in,
                         c.pointColor[i * 3 + 2] = pc.b * pc.b * in;
    }
    c.pointCount = static_cast<int>(points.size());
}

void Renderer::Impl::drawGroups(const std::vector<const DrawGroup*>& groups,
                                const std::vector<std::size_t>& firstInstance, const Mat4& vp,
                                const QualitySettings& q, bool shadows, bool pointLights, bool sky) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our view keeps +X on the right of the screen, a mirror of GL's convention, so faces that
    // wind anticlockwise in the mesh data appear clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    bool blending = false;
    LitProgram* current = nullptr;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const DrawGroup& g = *groups[i];
        const Material& m = *g.material;
        if (m.transparent() && !blending) {
            if (sky) drawSky(vp, q.clouds && !look.night);
            sky = false;
            current = nullptr;
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        GLuint texture = textureFor(m.mainTexture.get(), true);
        int variant = texture != whiteTexture ? shaders::kLitTextured : 0;
        if (!m.unlit) {
            if (shadows) variant |= shaders::kLitShadows;
            if (pointLights) variant |= shaders::kLitPointLights;
            if (q.perPixelLighting && m.specular > 0) variant |= shaders::kLitSpecular;
        }
        LitProgram* p = litProgram(variant);
        if (!p) continue;
        if (p != current) useLit(*p);
        current = p;
        glUniform4f(p->u.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p->u.emission, m.emission.r, m.emission.g, m.emission.b);
        glUniform1i(p->u.unlit, m.unlit ? 1 : 0);
        glUniform4f(p->u.uvTransform, m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
        glUniform1i(p->u.tileBySize, m.tileBySize ? 1 : 0);
        if (variant & shaders::kLitTextured) {
            float glow = look.night ? m.windowGlow : 0.0f;
            glUniform3f(p->u.windowGlow, night.windowLight.r * glow, night.windowLight.g * glow,
                        night.windowLight.b * glow);
        }
        if (variant & shaders::kLitSpecular) {
            glUniform1f(p->u.specular, m.specular);
            glUniform1f(p->u.glossiness, m.glossiness);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        drawGroup(g, firstInstance[i]);
        stats.instances += static_cast<int>(g.instances.size());
        stats.triangles +=
            static_cast<long long>(g.mesh->triangleCount()) * static_cast<long long>(g.instances.size());
    }
    if (sky) drawSky(vp, q.clouds && !look.night);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void Renderer::Impl::renderCamera(World& world, Camera& camera, bool first, const QualitySettings& q) {
    float aspect = static_cast<float>(sceneW) / static_cast<float>(sceneH);
    float far = std::min(camera.farClip, q.drawDistance);
    Mat4 view = camera.viewMatrix();
    Mat4 proj = camera.projectionMatrix(aspect, q.drawDistance);
    Mat4 vp = proj * view;
    Vec3 eye = camera.object().position();
    look.night = SceneLighting::night(world);
    look.horizon = look.night ? night.horizon : camera.clearColor;
    look.zenith = look.night ? night.zenith : camera.skyColor;
    SceneLights lights = pickLights(world, eye, far, look.night);

    Mat4 shadowMatrix;
    bool shadows = false;
    Frustum frustum(vp);
    if (q.shadows && first && lights.sun && lights.sun->shadows &&
        ensureProgram(shadowProgram, "shadow", shaders::kShadowVertex, shaders::kShadowFragment)) {
        ensureShadowMap(q.shadowMapSize);
        shadows = renderShadowMap(*lights.sun, camera, frustum, far, shadowMatrix);
    }
    bool sky = clearForCamera(camera, first);

    FogParams fog{eye, look.horizon, 0, 0};
    if (fogEnabled) {
        fog.start = far * 0.35f;
        fog.end = far;
    }
    const auto& groups = drawList.group(
        [&](const DrawItem& it) {
            float reach = it.drawDistance > 0 ? std::min(far, it.drawDistance) : far;
            return distance(it.center, eye) - it.radius <= reach &&
                   frustum.intersectsSphere(it.center, it.radius);
        },
        eye);
    std::vector<std::size_t> firstInstance = uploadInstances(groups);
    setPassConstants(camera, vp, shadowMatrix, lights, fog);
    drawGroups(groups, firstInstance, vp, q, shadows, !lights.points.empty(), sky);
    stats.groups += static_cast<int>(groups.size());
    stats.pointLights = static_cast<int>(lights.points.size());

    drawEffects(world, camera, vp, fog);
    if (ui) ui->drawWorld(world, camera, vp, fog);
}
void Renderer::Impl::drawSky(const Mat4& viewProjection, bool clouds) {
    // Depth-tested at the far plane against what the opaque pass left: only open sky is shaded.
    SkyProgram& p = sky[clouds ? 1 : 0];
    if (!p.program) {
        if (programFailed) return;
        std::string why;
        p.program = gl::buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, why,
                                     clouds ? "#define CLOUDS\n" : "");
        if (!p.program) {
            programFailed = true;
            log::error("renderer: " + why);
            return;
        }
        auto u = [&](const char* n) { return glGetUniformLocation(p.program, n); };
        p.inverseViewProjection = u("uInverseViewProjection");
        p.horizon = u("uHorizon"), p.zenith = u("uZenith"), p.toSun = u("uToSun"), p.sunTint = u("uSunTint");
        p.clouds = u("uClouds"), p.cloudShift = u("uCloudShift");
    }
    glUseProgram(p.program);
    setMat4(p.inverseViewProjection, viewProjection.inverse());
    glUniform3f(p.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(p.zenith, look.zenith.r, look.zenith.g, look.zenith.b);
    const PassConstants& c = constants;
    glUniform3f(p.toSun, c.toSun.x, c.toSun.y, c.toSun.z);
    // The disc and its glow take the sun's colour, warmed a little and never brighter than white.
    float peak = std::max({c.sunColor.x, c.sunColor.y, c.sunColor.z, 1e-3f});
    glUniform3f(p.sunTint, c.sunColor.x / peak, c.sunColor.y / peak * 0.96f, c.sunColor.z / peak * 0.86f);
    if (clouds) {
        if (!cloudTexture) {
            SurfaceRecipe recipe;
            recipe.pattern = "clouds";
            recipe.width = recipe.height = 256;
            recipe.color = Color::white();
            recipe.color2 = {0.8f, 0.82f, 0.88f, 1};
            recipe.grain = 0.45f;
            recipe.seed = 7;
            cloudTexture = Texture::fromImage(makeSurface(recipe));
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureFor(cloudTexture.get()));
        glUniform1i(p.clouds, 0);
        // The clouds drift with the wind, slowly enough to read as far away.
        float t = static_cast<float>(engine::time().realtime);
        glUniform2f(p.cloudShift, std::fmod(t * 0.0016f, 1.0f), std::fmod(t * 0.0007f, 1.0f));
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(spriteVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}
} // namespace engine
