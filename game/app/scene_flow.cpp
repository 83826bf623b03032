// Splash, cut-scene, fader and the persistent object. Scene names go to the world, which looks
// them up in the content catalogue; the fader checks first, so a bad name never starts a fade.
#include "game/app/scene_flow.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"

namespace game {

// ---- splash --------------------------------------------------------------------------------------

void SplashScreen::onStart() {
    if (splash == 0) splash = 1;
    startSequence(SplashSequence());
}

engine::Sequence SplashScreen::SplashSequence() {
    // Game time on purpose: a paused clock holds the splash, as it holds everything else.
    co_await engine::WaitSeconds{kSplashSeconds};
    world().loadScene("MainMenu");
}

void SplashScreen::describe(engine::TypeBuilder<SplashScreen>& t) {
    t.field("splash", &SplashScreen::splash);
}

// ---- cut-scene -----------------------------------------------------------------------------------

void CutScene::onStart() {
    if (first && !first->activeInHierarchy()) first->setActive(true);
}

// Each page hides only the one before it, so the pictures stack as the buttons are authored.
void CutScene::OpenSecondImage() {
    show(first, false);
    show(second, true);
}

void CutScene::OpenThirdImage() {
    show(second, false);
    show(third, true);
}

void CutScene::OpenFourthImage() {
    show(third, false);
    show(fourth, true);
}

void CutScene::LoadMainMenu() {
    prefs().setInt("CutScene", 1);
    world().loadScene("MainMenu");
}

void CutScene::describe(engine::TypeBuilder<CutScene>& t) {
    t.field("first", &CutScene::first)
        .field("second", &CutScene::second)
        .field("third", &CutScene::third)
        .field("fourth", &CutScene::fourth);
    t.op("OpenSecondImage", &CutScene::OpenSecondImage)
        .op("OpenThirdImage", &CutScene::OpenThirdImage)
        .op("OpenFourthImage", &CutScene::OpenFourthImage)
        .op("LoadMainMenu", &CutScene::LoadMainMenu);
}

// ---- fader ---------------------------------------------------------------------------------------

void Fader::onStart() {
    if (FadingCanvas) FadingCanvas->setEnabled(true);
    m_fading = false;
}

void Fader::update() {
    if (!FadingCanvas) return;
    // The alpha is never clamped: a fade-in overshoots 1 and that is what hides the image again.
    // Real seconds: a fade runs on while the game is paused, as it did frame by frame.
    float& alpha = FadingCanvas->color.a;
    const float step = kStepPerSecond * engine::time().unscaledDeltaTime;
    if (m_fading) {
        if (alpha < 1) alpha += step;
    } else if (alpha > 0) {
        alpha -= step;
    }
    FadingCanvas->object().setActive(alpha > 0 && alpha <= 1);
}

void Fader::LoadLevel(std::string lvl) {
    engine::SceneProvider* scenes = world().sceneProvider();
    if (!scenes || !scenes->has(lvl)) {
        engine::log::error("unknown scene \"" + lvl + "\": not in the content catalogue");
        return;
    }
    startSequence(FadeAndLoad(std::move(lvl)));
}

void Fader::FadeToLevel(std::string lvl) {
    engine::World* world = engine::World::current();
    Fader* fader = world ? world->findObjectOfType<Fader>() : nullptr;
    if (!fader) {
        engine::log::warning("no Fader in the loaded scenes: \"" + lvl + "\" is not loaded");
        return;
    }
    fader->LoadLevel(std::move(lvl));
}

engine::Sequence Fader::FadeAndLoad(std::string lvl) {
    m_fading = true;
    co_await engine::WaitRealSeconds{kLoadDelaySeconds};
    auto load = world().loadSceneAsync(lvl);
    while (!load->isDone)
        co_await engine::WaitFrame{};
}

void Fader::describe(engine::TypeBuilder<Fader>& t) {
    t.field("FadingCanvas", &Fader::FadingCanvas);
    t.op("LoadLevel", &Fader::LoadLevel);
    t.staticOp("FadeToLevel", &Fader::FadeToLevel);
}

// ---- persistent object ---------------------------------------------------------------------------

void DoNotDestroyOnLoad::onStart() {
    DoNotDestroyOnLoad* holder = s_instance.get();
    if (holder && holder != this && !holder->destroyRequested())
        world().destroy(&object());
    else
        s_instance = this;
    // Marked in both cases; a doomed copy still goes at the end of this frame.
    object().markSurvivesLoads();
}

void DoNotDestroyOnLoad::describe(engine::TypeBuilder<DoNotDestroyOnLoad>&) {}

} // namespace game
