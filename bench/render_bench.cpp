// Frame time of the renderer on a city of about 3,000 boxes at 1280×720: offscreen at each
// quality level, and through a real SDL window when a display is there (xvfb-run works); and a
// road with 100 skid marks on it against the same road bare. Each iteration is one whole frame:
// gather, cull, group, upload, draw and GL finish.
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/components.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

// 55 × 55 blocks of mixed heights in four materials, a ground plane, the sun, a few lamps and a
// camera flying over the streets: the shape of a ride through the city.
void buildCity(World& world) {
    registerRenderTypes();
    auto box = Mesh::box();
    std::shared_ptr<Material> walls[4] = {
        Material::make({0.72f, 0.72f, 0.76f, 1}), Material::make({0.80f, 0.70f, 0.55f, 1}),
        Material::make({0.55f, 0.62f, 0.70f, 1}), Material::make({0.65f, 0.45f, 0.40f, 1})};
    for (int i = 0; i < 55; ++i)
        for (int j = 0; j < 55; ++j) {
            SceneObject* o = world.createObject("Block");
            float h = 3.0f + static_cast<float>((i * 37 + j * 11) % 13) * 2.0f;
            o->setPosition({(static_cast<float>(i) - 27) * 12, h * 0.5f, (static_cast<float>(j) - 27) * 12});
            o->setLocalScale({8, h, 8});
            auto* r = o->addComponent<MeshRenderer>();
            r->mesh = box;
            r->material = walls[(i + 2 * j) % 4];
        }
    SceneObject* ground = world.createObject("Ground");
    auto* g = ground->addComponent<MeshRenderer>();
    g->mesh = Mesh::plane({700, 700});
    g->material = Material::make({0.3f, 0.32f, 0.3f, 1});
    SceneObject* sun = world.createObject("Sun");
    sun->setEulerAngles({50, 30, 0});
    sun->addComponent<Light>();
    for (int k = 0; k < 12; ++k) {
        SceneObject* l = world.createObject("Lamp");
        l->setPosition({static_cast<float>(k) * 12 - 66, 5, 6});
        auto* light = l->addComponent<Light>();
        light->type = Light::Type::Point;
        light->color = {1, 0.85f, 0.6f, 1};
        light->range = 15;
    }
    SceneObject* cam = world.createObject("Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->setPosition({0, 12, -150});
    cam->lookAt({0, 2, 0});
}

void countersFrom(benchmark::State& state, const Renderer& r) {
    const RenderStats& s = r.stats();
    state.counters["instances"] = s.instances;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    if (s.shadowTriangles > 0) state.counters["shadowTriangles"] = static_cast<double>(s.shadowTriangles);
    if (s.trails > 0) state.counters["trails"] = s.trails;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CityFrameOffscreen(benchmark::State& state) {
    World world;
    buildCity(world);
    auto renderer = Renderer::createOffscreen(1280, 720);
    std::string error;
    if (!renderer->init(error)) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    Renderer::setQualityLevel(static_cast<int>(state.range(0)));
    renderer->onRender(world); // first frame uploads the meshes
    renderer->finish();
    for (auto _ : state) {
        renderer->onRender(world);
        renderer->finish();
    }
    countersFrom(state, *renderer);
    state.SetLabel(renderer->glDescription());
}
BENCHMARK(BM_CityFrameOffscreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CityFrameWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")");
        return;
    }
    SdlPlatform platform;
    PlatformOptions options;
    options.vsync = false;
    std::string error;
    if (!platform.open(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        World world;
        buildCity(world);
        auto renderer = std::make_unique<Renderer>(Renderer::Output::Window);
        renderer->setOutputSizeSource([&platform] { return platform.windowSize(); });
        if (!renderer->init(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Renderer::setQualityLevel(static_cast<int>(state.range(0)));
        for (auto _ : state) {
            Input::get().beginFrame();
            platform.pumpEvents();
            renderer->onRender(world);
            platform.present();
            renderer->finish();
        }
        countersFrom(state, *renderer);
        state.SetLabel(renderer->glDescription());
    }
}
BENCHMARK(BM_CityFrameWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A road seen from the chase camera with `marks` skid marks laid up it, as a race leaves them: 14 m
// each, laid the way a sliding wheel lays them (a point every frame it moves), straight or round
// bends of 12 to 40 m radius, with the marks' own settings of the shipped template.
void buildSkidRoad(World& world, int marks) {
    registerRenderTypes();
    SceneObject* road = world.createObject("Road");
    auto* r = road->addComponent<MeshRenderer>();
    r->mesh = Mesh::plane({400, 400});
    r->material = Material::make({0.32f, 0.33f, 0.36f, 1});
    world.createObject("Sun")->addComponent<Light>();
    SceneObject* cam = world.createObject("Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->setPosition({0, 2.4f, -6});
    cam->lookAt({0, 1, 8});
    std::vector<SceneObject*> heads;
    for (int k = 0; k < marks; ++k) {
        SceneObject* o = world.createObject("SkidTrail");
        o->setPosition({static_cast<float>(k % 10) * 1.1f - 5, 0.02f, static_cast<float>(k / 10) * 5});
        auto* t = o->addComponent<TrailRenderer>();
        t->time = 10;
        t->width = t->endWidth = 0.16f;
        t->startColor = {0.08f, 0.08f, 0.08f, 0.8f};
        t->endColor = {0.08f, 0.08f, 0.08f, 0};
        t->minVertexDistance = 0.3f;
        t->straightTolerance = 0.02f;
        t->alignment = TrailRenderer::Alignment::Local;
        heads.push_back(o);
    }
    const float radii[] = {0, 12, 20, 40}; // 0: straight
    for (int f = 0; f < 40; ++f) {
        for (std::size_t k = 0; k < heads.size(); ++k) {
            const float radius = radii[k % 4];
            SceneObject* o = heads[k];
            if (radius > 0) o->rotate({0, 0.35f / radius * kRad2Deg, 0});
            o->setPosition(o->position() + o->forward() * 0.35f);
        }
        world.runFrame(1.0 / 60);
    }
}

void BM_SkidMarksOffscreen(benchmark::State& state) {
    World world;
    buildSkidRoad(world, static_cast<int>(state.range(0)));
    auto renderer = Renderer::createOffscreen(1280, 720);
    std::string error;
    if (!renderer->init(error)) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    Renderer::setQualityLevel(1);
    renderer->onRender(world);
    renderer->finish();
    for (auto _ : state) {
        renderer->onRender(world);
        renderer->finish();
    }
    countersFrom(state, *renderer);
    std::size_t points = 0;
    for (const TrailRenderer* t : TrailRenderer::allInWorld(world))
        points += t->points().size();
    state.counters["points"] = static_cast<double>(points);
    state.SetLabel(renderer->glDescription());
}
BENCHMARK(BM_SkidMarksOffscreen)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone: gathering and grouping 3,000 renderers, no GL.
void BM_CityGather(benchmark::State& state) {
    World world;
    buildCity(world);
    DrawList list;
    Material fallback;
    for (auto _ : state) {
        list.gather(world, &fallback);
        benchmark::DoNotOptimize(list.group({}, Vec3::zero()).size());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_CityGather)->Unit(benchmark::kMicrosecond);

} // namespace
