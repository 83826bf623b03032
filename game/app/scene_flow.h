// The small components that move the player between scenes outside the menu and the ride: the
// splash timer, the cut-scene pager, the screen fader and the object kept alive across loads.
// Who loads which scene: splash → "MainMenu" (1.5 s), cut-scene → "MainMenu", fader → any name.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphics.h"

#include <string>

namespace game {

/// The first scene's timer: 1.5 s of game time after its first frame it loads "MainMenu".
class SplashScreen : public engine::Component {
public:
    static constexpr float kSplashSeconds = 1.5f;

    int splash = 0;

    void onStart() override;
    engine::Sequence SplashSequence();

    static void describe(engine::TypeBuilder<SplashScreen>& t);
};

/// Four pictures paged by their buttons; the last one leaves for the menu.
class CutScene : public engine::Component {
public:
    engine::Ref<engine::SceneObject> first;
    engine::Ref<engine::SceneObject> second;
    engine::Ref<engine::SceneObject> third;
    engine::Ref<engine::SceneObject> fourth;

    void onStart() override;
    void OpenSecondImage();
    void OpenThirdImage();
    void OpenFourthImage();
    /// Saves "CutScene" = 1 and loads "MainMenu".
    void LoadMainMenu();

    static void describe(engine::TypeBuilder<CutScene>& t);
};

/// Fades a full-screen image in before an asynchronous load, and out at scene start. It must sit
/// on an object that stays active while the image's own object is hidden.
class Fader : public engine::Component {
public:
    /// Alpha change a second: the fades were tuned at 0.02 a frame at 60 frames a second, and a
    /// slow device must not dim the screen for longer.
    static constexpr float kStepPerSecond = 0.02f * 60;
    /// Real seconds between the start of a fade-in and the load it covers.
    static constexpr float kLoadDelaySeconds = 1.0f;

    engine::Ref<engine::Image> FadingCanvas;

    /// Fades in, then loads `lvl` asynchronously after 1 s of real time. A name the content
    /// catalogue does not know is refused with an error line: no fade, no load.
    void LoadLevel(std::string lvl);
    /// The same on the one Fader of the loaded scenes; nothing starts when there is none.
    static void FadeToLevel(std::string lvl);

    bool fading() const { return m_fading; }

    void onStart() override;
    void update() override;
    engine::Sequence FadeAndLoad(std::string lvl);

    static void describe(engine::TypeBuilder<Fader>& t);

private:
    bool m_fading = false;
};

/// Keeps its object alive for the whole run; a copy brought by a later scene removes itself.
class DoNotDestroyOnLoad : public engine::Component {
public:
    /// The registered persistent copy; empty before the first one started or once it is gone.
    static DoNotDestroyOnLoad* _DNDOL_Instance() { return s_instance.get(); }

    void onStart() override;

    static void describe(engine::TypeBuilder<DoNotDestroyOnLoad>& t);

private:
    static inline engine::Ref<DoNotDestroyOnLoad> s_instance;
};

} // namespace game
