// Small components the scenes attach to interface elements and markers: the story text that types
// itself, the row of arrows lit in turn, the bobbing arrow, the surviving audio pause, the
// not-enough-coins message, the editor-only marker, the element that switches itself off and the
// figure that counts up to each number written into it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphics.h"

#include <string>
#include <vector>

namespace game {

/// Types `fullText` into the text widget on its object, one character every `delay` seconds of
/// game time, then reveals `nextBtn`. Types once per start; an empty text reveals nothing.
class TypeWriterEffect : public engine::Component {
public:
    float delay = 0.1f;
    std::string fullText;
    engine::Ref<engine::SceneObject> nextBtn;

    void onStart() override;
    engine::Sequence ShowText();

    static void describe(engine::TypeBuilder<TypeWriterEffect>& t);

private:
    std::string currentText;
};

/// Lights `arrowArray` one arrow at a time for `delayTime` seconds each, in a loop.
class WallArrowAnimation : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> arrowArray;
    int arrayCounter = 0;
    float delayTime = 0;

    void onStart() override;
    engine::Sequence ArrowAnimation();

    static void describe(engine::TypeBuilder<WallArrowAnimation>& t);
};

/// Bobs its object 2 units up and back down, forever; hiding it stops the bob for good.
class arrowMovement : public engine::Component {
public:
    static constexpr float kRise = 2.0f;
    static constexpr float kSeconds = 1.0f;

    void onStart() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<arrowMovement>& t);
};

/// Survives scene loads and pauses or resumes every sound of the game on request.
class CallBackMethodCall : public engine::Component {
public:
    void onStart() override;
    void PauseGame();
    void ResumeGame();

    static void describe(engine::TypeBuilder<CallBackMethodCall>& t);

private:
    static inline engine::Ref<CallBackMethodCall> s_kept;
};

/// Closes the not-enough-coins message.
class NoCoins : public engine::Component {
public:
    engine::Ref<engine::Text> noCoins;

    void NoEnougCoin();

    static void describe(engine::TypeBuilder<NoCoins>& t);
};

/// Marks a point for level designers with a yellow sphere in an editor's gizmo pass; the game has
/// no such pass, so in play it draws nothing and costs nothing.
class DrawGizmo : public engine::Component {
public:
    static void describe(engine::TypeBuilder<DrawGizmo>& t);
};

/// Switches itself (only itself) off 1.5 s of game time after its first frame.
class AutoDisableElement : public engine::Component {
public:
    static constexpr float kSeconds = 1.5f;

    void onStart() override;
    engine::Sequence DisableLater();

    static void describe(engine::TypeBuilder<AutoDisableElement>& t);
};

/// Counts the text on its object up to each whole number the game writes into it, over `seconds`
/// of real time (a paused ride still counts): from 0 each time it is shown, from the figure on
/// screen when it changes while shown (coins doubled). Any other text shows as written.
class CountUp : public engine::Component {
public:
    float seconds = 0.8f;

    void onEnable() override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<CountUp>& t);

private:
    std::string m_written; ///< what this component last put on screen
    long long m_from = 0;
    long long m_to = 0;
    long long m_shown = 0;
    float m_elapsed = 0;
    bool m_counting = false;
};

} // namespace game
