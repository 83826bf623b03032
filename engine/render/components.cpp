// Render components: their registry entries, the live lists the renderer walks instead of the
// whole scene tree, camera maths, and the CPU simulation of particles and trails.
#include "engine/render/components.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// One list serves every world in the process and holds plain pointers it does not own. onEnable
// adds and onDisable removes, so a component must be disabled before it is destroyed. The lists
// below follow the same rule.
std::vector<MeshRenderer*>& renderers() {
    static std::vector<MeshRenderer*> v;
    return v;
}
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> v;
    return v;
}
std::vector<Light*>& lights() {
    static std::vector<Light*> v;
    return v;
}
std::vector<ParticleSystem*>& particleSystems() {
    static std::vector<ParticleSystem*> v;
    return v;
}
std::vector<TrailRenderer*>& trails() {
    static std::vector<TrailRenderer*> v;
    return v;
}

// Small lists keep their enabling order, which Camera::main relies on.
template <class T>
void eraseStable(std::vector<T*>& v, T* t) {
    // Does nothing when the pointer is not in the list, so a repeated disable is harmless.
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
}

// Filters a shared list down to one world, keeping its order. The result is a copy, so enabling or
// disabling components while walking it does not disturb the loop, though the pointers last only
// as long as their components.
template <class T>
std::vector<T*> inWorld(const std::vector<T*>& v, const World& world) {
    std::vector<T*> out;
    for (T* t : v)
        if (&t->world() == &world) out.push_back(t);
    return out;
}

std::uint64_t g_enableCounter = 0;
// Starts from a constant and moves on once per created system, so the same order of creation gives
// the same particle seeds on every run.
std::uint32_t g_particleSeed = 0x9e3779b9u;

// Distance from p to the segment a–b.
float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    // Projects p onto the line and clamps to the ends. With a at 0, b at 2 and p at 3 on one axis,
    // t is 6/4, clamped to 1, and the distance is 1. When a equals b, t stays 0 and the result is
    // the distance to that point.
    const Vec3 ab = b - a;
    const float len2 = dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return distance(p, a + ab * t);
}

// Registered as a getter and setter pair, so a change made through the registry goes through
// setEnabled and not straight into a member.
template <class T>
void enabledProperty(TypeBuilder<T>& t) {
    t.template property<bool>("enabled", &Component::enabled, &Component::setEnabled);
}

} // namespace

// ---- MeshRenderer ----

const Material* MeshRenderer::materialFor(std::size_t index, const Material* partMaterial) const {
    if (index < materials.size() && materials[index]) return materials[index].get();
    if (partMaterial) return partMaterial;
    return material.get();
}

// A model takes precedence over a mesh. With neither, the box has no size and sits at the object's
// position.
Bounds MeshRenderer::worldBounds() const {
    const Mat4& m = object().localToWorld();
    if (model) return transformedBounds(model->bounds(), m);
    if (mesh) return transformedBounds(mesh->bounds(), m);
    Vec3 p = object().position();
    return {p, p};
}

// Remembers its place in the list so that onDisable can remove it without a search.
void MeshRenderer::onEnable() {
    m_liveIndex = static_cast<int>(renderers().size());
    renderers().push_back(this);
}

// Moves the last renderer into the freed place: disabling A in [A, B, C] leaves [C, B] and gives C
// index 0. The order of this list therefore means nothing. The check at the top turns a second
// disable into a no-op.
void MeshRenderer::onDisable() {
    auto& v = renderers();
    if (m_liveIndex < 0 || m_liveIndex >= static_cast<int>(v.size()) || v[m_liveIndex] != this) return;
    v[m_liveIndex] = v.back();
    v[m_liveIndex]->m_liveIndex = m_liveIndex;
    v.pop_back();
    // Must come after the index update above: when this renderer is itself the last one, that line
    // has just written its own index again.
    m_liveIndex = -1;
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return renderers();
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    enabledProperty(t);
    t.field("mesh", &MeshRenderer::mesh);
    t.field("model", &MeshRenderer::model);
    t.field("material", &MeshRenderer::material);
    t.field("materials", &MeshRenderer::materials);
    t.field("castShadows", &MeshRenderer::castShadows);
}

// ---- Camera ----

Camera* Camera::main() {
    // With no current world, cameras of all worlds are considered.
    World* w = World::current();
    Camera* first = nullptr;
    for (Camera* c : cameras()) {
        if (w && &c->world() != w) continue;
        // The earliest enabled camera with this tag wins at once; an untagged one is only the
        // fallback, and null means no camera is enabled.
        if (c->object().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allInWorld(const World& world) {
    auto v = inWorld(cameras(), world);
    // Lower depth comes first, and the stable sort leaves cameras of equal depth in the order they
    // were enabled.
    std::stable_sort(v.begin(), v.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return v;
}

Mat4 Camera::viewMatrix() const {
    Vec3 eye = object().position();
    Quat r = object().rotation();
    return Mat4::view(r * Vec3::right(), r * Vec3::up(), r * Vec3::forward(), eye);
}

Mat4 Camera::projectionMatrix(float aspect, float farLimit) const {
    // These limits keep 0 < near < far whatever was authored: near 0 and far 0 become 0.001 and
    // 0.011. A positive farLimit can only pull the far plane closer, and never nearer than 0.01
    // past the near plane.
    float n = std::max(nearClip, 0.001f);
    float f = std::max(farClip, n + 0.01f);
    if (farLimit > 0) f = std::max(std::min(f, farLimit), n + 0.01f);
    return Mat4::perspective(std::clamp(fieldOfView, 1.0f, 179.0f), aspect > 0 ? aspect : 1, n, f);
}

// Returns pixels with y running down from the top, so in an 800 by 600 viewport the centre of view
// lands on (400, 300). z is the distance along the camera's forward axis, not a depth buffer
// value, and is negative for a point behind the camera.
Vec3 Camera::worldToScreenPoint(Vec3 p, Vec2 viewport) const {
    Mat4 vp = projectionMatrix(viewport.y > 0 ? viewport.x / viewport.y : 1) * viewMatrix();
    Vec3 ndc = vp.transformPoint(p);
    float z = dot(p - object().position(), object().forward());
    return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y, z};
}

void Camera::screenPointToRay(Vec2 pixel, Vec2 viewport, Vec3& origin, Vec3& direction) const {
    // Undoes worldToScreenPoint by taking the pixel back through the inverse matrix at both clip
    // planes. The ray therefore starts on the near plane, not at the camera's position. A viewport
    // without size falls back to the centre of view.
    Mat4 inv = (projectionMatrix(viewport.y > 0 ? viewport.x / viewport.y : 1) * viewMatrix()).inverse();
    float x = viewport.x > 0 ? pixel.x / viewport.x * 2 - 1 : 0;
    float y = viewport.y > 0 ? 1 - pixel.y / viewport.y * 2 : 0;
    Vec3 nearP = inv.transformPoint({x, y, -1}), farP = inv.transformPoint({x, y, 1});
    origin = nearP;
    direction = normalize(farP - nearP);
}

void Camera::onEnable() {
    // Each enabling takes a fresh number and a place at the end of the list, so a camera switched
    // off and on again loses its earlier turn in Camera::main.
    m_enableOrder = ++g_enableCounter;
    cameras().push_back(this);
}
void Camera::onDisable() {
    eraseStable(cameras(), this);
}

void Camera::describe(TypeBuilder<Camera>& t) {
    enabledProperty(t);
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("clearColor", &Camera::clearColor);
    t.field("skyColor", &Camera::skyColor);
    t.field("depth", &Camera::depth);
    t.field("clearFlags", &Camera::clearFlags);
}

// ---- Light ----

std::vector<Light*> Light::allInWorld(const World& world) {
    return inWorld(lights(), world);
}
void Light::onEnable() {
    lights().push_back(this);
}
void Light::onDisable() {
    eraseStable(lights(), this);
}

void Light::describe(TypeBuilder<Light>& t) {
    enabledProperty(t);
    // "type" names the component itself in scene files, so the light's kind is "lightType".
    t.field("lightType", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("shadows", &Light::shadows);
}

// ---- ParticleSystem ----

float ParticleSystem::random01() {
    // Our own small generator: particles must not shift the game's seeded random sequence.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result can be 0 but
    // never reaches 1.
    return static_cast<float>(m_seed >> 8) / 16777216.0f;
}

void ParticleSystem::onCreate() {
    g_particleSeed = g_particleSeed * 1664525u + 1013904223u;
    // The generator in random01 would stay at zero forever if it started there; setting the lowest
    // bit rules that out. The seed must be ready before play(), whose burst already draws from it.
    m_seed = g_particleSeed | 1u;
    if (playOnAwake) play();
}

void ParticleSystem::onEnable() {
    particleSystems().push_back(this);
}
void ParticleSystem::onDisable() {
    eraseStable(particleSystems(), this);
}

std::vector<ParticleSystem*> ParticleSystem::allInWorld(const World& world) {
    return inWorld(particleSystems(), world);
}

// Restarts the emission clock but keeps particles that are still alive. Each call fires the burst
// again.
void ParticleSystem::play() {
    m_playing = true;
    m_elapsed = 0;
    m_emitCarry = 0;
    if (burst > 0) emit(burst);
}

// Ends emission only: live particles go on moving and ageing in update(). clear() is the reverse,
// removing particles while emission carries on.
void ParticleSystem::stop() {
    m_playing = false;
}
void ParticleSystem::clear() {
    m_particles.clear();
}

// Works whether or not the system is playing. Particles past maxParticles are dropped, not saved
// for later, and a count of zero or less does nothing.
void ParticleSystem::emit(int count) {
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i)
        spawn();
}

void ParticleSystem::spawn() {
    // Picks a direction in a cone around the +Y axis. Drawing the cosine evenly, not the angle,
    // spreads directions evenly over the cap instead of crowding them at its middle. A spread of
    // 90 gives cosMax 0 and so a half sphere; 180 gives the full sphere.
    float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
    float c = 1 - random01() * (1 - cosMax);
    float s = std::sqrt(std::max(0.0f, 1 - c * c));
    float phi = random01() * 2 * kPi;
    Vec3 dir{s * std::cos(phi), c, s * std::sin(phi)};
    Particle p;
    // A lifetime above zero keeps the division in colorAt and sizeAt valid.
    p.lifetime = std::max(lifetime, 0.001f);
    if (worldSpace) {
        p.position = object().position();
        p.velocity = object().rotation() * dir * speed;
    } else {
        // Position and velocity stay in the object's own frame here, so these particles travel
        // with it.
        p.velocity = dir * speed;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update() {
    float dt = engine::time().deltaTime;
    if (m_playing) {
        m_elapsed += dt;
        float emitFor = dt;
        if (!looping && m_elapsed >= duration) {
            // Emits only for the part of the frame before the end: with duration 1, 0.95 elapsed
            // and a frame of 0.1, that is 0.05 seconds.
            emitFor = std::max(0.0f, dt - (m_elapsed - duration));
            m_playing = false;
        }
        // Fractions carry over between frames, so low rates still emit. At 10 a second and frames
        // of 0.0625, the first gives 0.625 and no particle, the second 1.25, which emits one and
        // keeps 0.25.
        m_emitCarry += std::max(rate, 0.0f) * emitFor;
        int n = static_cast<int>(m_emitCarry);
        m_emitCarry -= static_cast<float>(n);
        emit(n);
    }
    Vec3 fall = Vec3{0, -9.81f * gravity, 0};
    // Gravity points down in the world, so it is turned into the object's frame for particles that
    // live there.
    if (!worldSpace) fall = object().inverseTransformDirection(fall);
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so that particle is updated next. p
            // must not be used after pop_back, hence the continue. Particle order is not kept.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Velocity changes before position, so a particle emitted this frame already falls and
        // moves by one full step.
        p.velocity += fall * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

Color ParticleSystem::colorAt(const Particle& p) const {
    float t = clamp01(p.age / p.lifetime);
    return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t),
            lerp(startColor.b, endColor.b, t), lerp(startColor.a, endColor.a, t)};
}

float ParticleSystem::sizeAt(const Particle& p) const {
    return lerp(size, endSize, clamp01(p.age / p.lifetime));
}

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    enabledProperty(t);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("looping", &ParticleSystem::looping);
    t.field("duration", &ParticleSystem::duration);
    t.field("rate", &ParticleSystem::rate);
    t.field("burst", &ParticleSystem::burst);
    t.field("lifetime", &ParticleSystem::lifetime);
    t.field("speed", &ParticleSystem::speed);
    t.field("spread", &ParticleSystem::spread);
    t.field("size", &ParticleSystem::size);
    t.field("endSize", &ParticleSystem::endSize);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("worldSpace", &ParticleSystem::worldSpace);
    t.field("material", &ParticleSystem::material);
    // Readable by scenarios ("expect field PATH ParticleSystem.particleCount > 0"), never authored.
    FieldInfo count;
    // Built by hand because the value comes from a method and has no member to bind. Reading it
    // from a scene fails with a message, and copying does nothing, so a copied system keeps its
    // own count.
    count.name = "particleCount";
    count.read = [](void*, const FieldSource& s) { s.fail("no value: particleCount is read-only"); };
    count.copy = [](const void*, void*, const RefRemap&) {};
    count.get = [](const void* obj) -> std::optional<Scalar> {
        return Scalar(static_cast<const ParticleSystem*>(obj)->particleCount());
    };
    t.info().fields.push_back(std::move(count));
    t.op("play", &ParticleSystem::play);
    t.op("stop", &ParticleSystem::stop);
    t.op("clear", &ParticleSystem::clear);
    t.op("emit", &ParticleSystem::emit);
}

// ---- TrailRenderer ----

void TrailRenderer::onEnable() {
    trails().push_back(this);
}
void TrailRenderer::onDisable() {
    eraseStable(trails(), this);
}
std::vector<TrailRenderer*> TrailRenderer::allInWorld(const World& world) {
    return inWorld(trails(), world);
}

void TrailRenderer::lateUpdate() {
    double now = engine::time().time;
    // Points are stored oldest first, so the loop can stop at the first one young enough. It runs
    // before the emitting check so that a trail still fades after emission is switched off.
    while (!m_points.empty() && now - m_points.front().time > time)
        m_points.pop_front();
    if (!emitting) return;
    Vec3 p = object().position();
    // Until the object has moved far enough no point is added, so the last point can lag behind it
    // by up to minVertexDistance.
    if (!m_points.empty() && distance(m_points.back().position, p) < minVertexDistance) return;
    Vec3 right = object().right();
    // On a straight run the last point is moved instead of adding another: with a at 0, b at 1 and
    // p at 2 on one line, b becomes p and the count stays the same. The right vectors must also
    // agree to within about 2.6 degrees, so a trail that twists keeps its points. The time of the
    // replaced point is lost.
    if (straightTolerance > 0 && m_points.size() >= 2) {
        const Point& a = m_points[m_points.size() - 2];
        const Point& b = m_points.back();
        if (distanceToSegment(b.position, a.position, p) <= straightTolerance &&
            dot(b.right, right) > 0.999f) {
            m_points.back() = {p, right, now};
            return;
        }
    }
    m_points.push_back({p, right, now});
}

void TrailRenderer::describe(TypeBuilder<TrailRenderer>& t) {
    enabledProperty(t);
    t.field("time", &TrailRenderer::time);
    t.field("width", &TrailRenderer::width);
    t.field("endWidth", &TrailRenderer::endWidth);
    t.field("startColor", &TrailRenderer::startColor);
    t.field("endColor", &TrailRenderer::endColor);
    t.field("emitting", &TrailRenderer::emitting);
    t.field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.field("straightTolerance", &TrailRenderer::straightTolerance);
    t.field("alignment", &TrailRenderer::alignment);
    t.field("material", &TrailRenderer::material);
    t.op("clear", &TrailRenderer::clear);
}

// ---- registration ----

void registerRenderTypes() {
    registerRenderAssetKinds();
    // The quoted names are what the listing and scenario expectations show, so they are separate
    // from the class names.
    registerComponent<MeshRenderer>("MeshRenderer");
    registerComponent<Camera>("Camera");
    registerComponent<Light>("Light");
    registerComponent<ParticleSystem>("ParticleSystem");
    registerComponent<TrailRenderer>("TrailRenderer");
}

} // namespace engine
