// The render components: mesh renderers, cameras, lights, particle systems and trails. They hold
// plain data and CPU simulation only (particles move in update, trails record in lateUpdate), so
// headless logic runs and tests see exactly what a windowed run would draw.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/material.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace engine {

class World;

/// Draws a mesh, or a model's parts, with shared materials.
class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Model> model;
    /// The mesh's material; for a model, the fallback of parts that have none.
    std::shared_ptr<Material> material;
    /// Per model part (or materials[0] for a mesh): overrides the part's own material when set.
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;

    /// The material part `index` is drawn with (null: the renderer's default white).
    const Material* materialFor(std::size_t index, const Material* partMaterial) const;
    /// World-space box around what this renderer draws.
    Bounds worldBounds() const;

    void onEnable() override;
    void onDisable() override;
    static void describe(TypeBuilder<MeshRenderer>& t);
    /// Every active, enabled renderer of every world (the renderer filters by world).
    static const std::vector<MeshRenderer*>& all();

private:
    int m_liveIndex = -1;
};

/// A view into the scene. The main camera is the enabled one on an object tagged "MainCamera",
/// else the first enabled one.
class Camera : public Component {
public:
    enum class Clear { Color = 0, DepthOnly = 1, Nothing = 2 };

    float fieldOfView = 60; ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.49f, 0.66f, 0.85f, 1};
    /// Zenith colour of a sky gradient that rises from clearColor at the horizon (where the fog
    /// meets it); fully transparent (the default) keeps a plain clear colour.
    Color skyColor{0, 0, 0, 0};
    /// Cameras draw in rising depth order; later ones draw over earlier ones.
    float depth = 0;
    Clear clearFlags = Clear::Color;

    static Camera* main();
    /// Enabled cameras of `world`, in drawing order.
    static std::vector<Camera*> allInWorld(const World& world);

    /// World → view space; the view looks along the object's forward (+Z) with +X on the right.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect, float farLimit = 0) const;
    /// World point → pixels of a `viewport`-sized view (origin top left, like pointer events);
    /// z is the distance in front of the camera (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world, Vec2 viewport) const;
    /// The world-space ray through a pixel: origin on the near plane, unit direction.
    void screenPointToRay(Vec2 pixel, Vec2 viewport, Vec3& origin, Vec3& direction) const;

    void onEnable() override;
    void onDisable() override;
    static void describe(TypeBuilder<Camera>& t);

private:
    std::uint64_t m_enableOrder = 0;
};

/// The sun (directional, shining along the object's forward) or a point light (lamps).
class Light : public Component {
public:
    enum class Type { Directional = 0, Point = 1 };
    Type type = Type::Directional; ///< authored as "lightType": 0 directional, 1 point
    Color color = Color::white();
    float intensity = 1;
    float range = 10;    ///< point lights: no light beyond this distance
    bool shadows = true; ///< directional only, at quality level 2

    /// Enabled lights of `world`.
    static std::vector<Light*> allInWorld(const World& world);

    void onEnable() override;
    void onDisable() override;
    static void describe(TypeBuilder<Light>& t);
};

/// One billboard particle; positions are in world space, or the emitter's space when not worldSpace.
struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
};

/// Billboard particles simulated on the CPU in update: rate per second while playing, bursts on
/// play, emit(n) on demand; they fly out in a cone around the object's up axis.
class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5; ///< seconds of emission of one cycle when not looping
    float rate = 10;    ///< particles per second while playing
    int burst = 0;      ///< particles emitted at once by play()
    float lifetime = 1;
    float speed = 2;
    float spread = 25; ///< half-angle of the emission cone, degrees
    float size = 0.3f;
    float endSize = 0.3f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float gravity = 0; ///< multiplier of 9.81 m/s² downwards
    int maxParticles = 500;
    bool worldSpace = true;
    std::shared_ptr<Material> material;

    void play();
    /// Stops emitting; particles already out live their life.
    void stop();
    /// Removes every particle (and keeps the playing state).
    void clear();
    void emit(int count);
    bool isPlaying() const { return m_playing; }
    /// Playing or with particles still alive.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    /// Colour and size of a particle at its age.
    Color colorAt(const Particle& p) const;
    float sizeAt(const Particle& p) const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    static void describe(TypeBuilder<ParticleSystem>& t);
    static std::vector<ParticleSystem*> allInWorld(const World& world);

private:
    void spawn();
    float random01();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_elapsed = 0;
    float m_emitCarry = 0;
    std::uint32_t m_seed = 0;
};

/// A ribbon behind a moving object: points recorded while it moves, fading out after `time`.
class TrailRenderer : public Component {
public:
    enum class Alignment { View = 0, Local = 1 };

    float time = 1; ///< seconds a point lives
    float width = 0.3f;
    float endWidth = 0.3f;
    Color startColor = Color::white(); ///< at the head (the object)
    Color endColor{1, 1, 1, 0};        ///< at the oldest point
    bool emitting = true;
    float minVertexDistance = 0.1f;
    /// A point that lies within this many metres of the line from the one before it to the new
    /// one is dropped, so straight runs cost two points however long (0: keep every point).
    float straightTolerance = 0;
    /// View: the ribbon turns to face the camera; Local: it lies flat across the object's right
    /// axis (skid marks on the road).
    Alignment alignment = Alignment::View;
    std::shared_ptr<Material> material;

    struct Point {
        Vec3 position;
        Vec3 right;
        double time = 0;
    };

    void clear() { m_points.clear(); }
    const std::deque<Point>& points() const { return m_points; }

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;
    static void describe(TypeBuilder<TrailRenderer>& t);
    static std::vector<TrailRenderer*> allInWorld(const World& world);

private:
    std::deque<Point> m_points;
};

/// Registers the render components and asset kinds; safe to call more than once.
void registerRenderTypes();

} // namespace engine
