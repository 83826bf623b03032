// Fuzz target: a scene file's text, loaded against the real component registry (every game type
// registered, the shipped assets present) and, when it loads, played for a few headless frames.
// Loads of other scenes that the scene asks for are refused, as for a name the catalogue lacks.
#include "engine/scene/scene_loader.h"
#include "fuzz/fuzz_world.h"

#include <string>

namespace {

class OneScene final : public engine::SceneProvider {
public:
    explicit OneScene(std::string_view text) : m_text(text) {}
    bool has(std::string_view name) const override { return name == "Fuzz"; }
    std::unique_ptr<engine::PreparedScene> prepare(engine::World& world, std::string_view name,
                                                   std::string& error) override {
        if (!has(name)) return nullptr;
        return engine::prepareSceneText(world, m_text, "fuzz/Fuzz.json", error);
    }

private:
    std::string_view m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OneScene scene(fuzz::text(data, size));
    fuzz::HeadlessGame game;
    game.world.setSceneProvider(&scene);
    std::string error;
    if (!game.world.loadSceneNow("Fuzz", error)) return 0;
    game.run(5);
    return 0;
}
