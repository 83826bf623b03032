// The small interface effects. Each acts on its own object; the waits are in game time, so a
// paused ride holds the typing and the arrows with everything else (the coin count, which runs on
// real time, is the one exception).
#include "game/app/interface_effects.h"

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/utf8.h"
#include "engine/core/world.h"
#include "kits/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

// ---- TypeWriterEffect ----------------------------------------------------------------------------

void TypeWriterEffect::onStart() {
    if (nextBtn) nextBtn->setActive(false);
    startSequence(ShowText());
}

engine::Sequence TypeWriterEffect::ShowText() {
    engine::Text* widget = object().getComponent<engine::Text>();
    currentText.clear();
    // One character at a time, never one byte: a cut inside a character would show a broken glyph.
    for (std::size_t end = 0; end < fullText.size();) {
        end = engine::utf8::nextCharEnd(fullText, end);
        currentText = fullText.substr(0, end);
        if (widget) widget->text = currentText;
        co_await engine::WaitSeconds{delay};
        if (end == fullText.size()) {
            engine::log::info("Completed");
            if (nextBtn) nextBtn->setActive(true);
        }
    }
}

void TypeWriterEffect::describe(engine::TypeBuilder<TypeWriterEffect>& t) {
    t.field("delay", &TypeWriterEffect::delay)
        .field("fullText", &TypeWriterEffect::fullText)
        .field("currentText", &TypeWriterEffect::currentText)
        .field("nextBtn", &TypeWriterEffect::nextBtn);
    t.op("ShowText", &TypeWriterEffect::ShowText);
}

// ---- WallArrowAnimation --------------------------------------------------------------------------

void WallArrowAnimation::onStart() {
    startSequence(ArrowAnimation());
}

engine::Sequence WallArrowAnimation::ArrowAnimation() {
    const int count = static_cast<int>(arrowArray.size());
    // A row of one has nothing to step to: its arrow simply stays lit.
    if (count < 2) co_return;
    if (arrayCounter < 0 || arrayCounter >= count) {
        engine::log::warning("WallArrowAnimation: arrayCounter " + std::to_string(arrayCounter) +
                             " is outside the row of " + std::to_string(count) + " arrows; starting at 0");
        arrayCounter = 0;
    }
    auto light = [this](int i, bool on) {
        if (const auto& arrow = arrowArray[static_cast<std::size_t>(i)]) arrow->setActive(on);
    };
    co_await engine::WaitSeconds{delayTime};
    if (arrayCounter == count - 1) {
        light(arrayCounter, false);
        arrayCounter = 0;
        light(0, true);
        co_await engine::WaitSeconds{delayTime};
    }
    light(arrayCounter, false);
    ++arrayCounter;
    light(arrayCounter, true);
    startSequence(ArrowAnimation());
}

void WallArrowAnimation::describe(engine::TypeBuilder<WallArrowAnimation>& t) {
    t.field("arrowArray", &WallArrowAnimation::arrowArray)
        .field("arrayCounter", &WallArrowAnimation::arrayCounter)
        .field("delayTime", &WallArrowAnimation::delayTime);
    t.op("ArrowAnimation", &WallArrowAnimation::ArrowAnimation);
}

// ---- arrowMovement -------------------------------------------------------------------------------

void arrowMovement::onStart() {
    // The rise is in world units, whatever the parent's scale or turn; the tween moves the local
    // position, so the world target is taken into the parent's space.
    engine::SceneObject& self = object();
    engine::Vec3 top = self.position() + engine::Vec3{0, kRise, 0};
    if (engine::SceneObject* parent = self.parent()) top = parent->inverseTransformPoint(top);
    kits::tween::Options bob;
    bob.ease = kits::tween::Ease::InOutSine;
    bob.loop = kits::tween::Loop::PingPong;
    bob.owner = this;
    kits::tween::move(self, top, kSeconds, bob);
}

void arrowMovement::onDisable() {
    // The tween kit would hold a hidden object's tween and go on later; this arrow's bob ends.
    kits::tween::cancel(*this);
}

void arrowMovement::describe(engine::TypeBuilder<arrowMovement>&) {}

// ---- CallBackMethodCall --------------------------------------------------------------------------

void CallBackMethodCall::onStart() {
    // The first copy lives for the whole run; the copy each later load of its scene brings goes.
    CallBackMethodCall* kept = s_kept.get();
    if (kept && kept != this && !kept->destroyRequested()) {
        world().destroy(&object());
        return;
    }
    s_kept = this;
    object().markSurvivesLoads();
}

void CallBackMethodCall::PauseGame() {
    engine::AudioListener::setPause(true);
}

void CallBackMethodCall::ResumeGame() {
    engine::AudioListener::setPause(false);
}

void CallBackMethodCall::describe(engine::TypeBuilder<CallBackMethodCall>& t) {
    t.op("PauseGame", &CallBackMethodCall::PauseGame).op("ResumeGame", &CallBackMethodCall::ResumeGame);
}

// ---- NoCoins -------------------------------------------------------------------------------------

void NoCoins::NoEnougCoin() {
    if (noCoins) noCoins->object().setActive(false);
}

void NoCoins::describe(engine::TypeBuilder<NoCoins>& t) {
    t.field("noCoins", &NoCoins::noCoins);
    t.op("NoEnougCoin", &NoCoins::NoEnougCoin);
}

// ---- DrawGizmo, AutoDisableElement ----------------------------------------------------------------

void DrawGizmo::describe(engine::TypeBuilder<DrawGizmo>&) {}

void AutoDisableElement::onStart() {
    startSequence(DisableLater());
}

engine::Sequence AutoDisableElement::DisableLater() {
    co_await engine::WaitSeconds{kSeconds};
    setEnabled(false);
}

void AutoDisableElement::describe(engine::TypeBuilder<AutoDisableElement>& t) {
    t.op("DisableLater", &AutoDisableElement::DisableLater);
}

// ---- CountUp -------------------------------------------------------------------------------------

namespace {

bool wholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 15) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    out = std::stoll(text);
    return true;
}

} // namespace

void CountUp::onEnable() {
    m_shown = 0;
    m_written.clear();
    m_counting = false;
}

// After the frame's delayed calls, which is where the outcome panels write their figures, and
// before the frame is drawn: the final figure never flashes up before the count.
void CountUp::lateUpdate() {
    auto* text = object().getComponent<engine::Text>();
    if (!text) return;
    if (text->text != m_written) {
        long long target = 0;
        if (!wholeNumber(text->text, target)) {
            m_written = text->text;
            m_counting = false;
            return;
        }
        m_from = m_shown;
        m_to = target;
        m_elapsed = 0;
        m_counting = true;
    }
    if (!m_counting) return;
    m_elapsed += engine::time().unscaledDeltaTime;
    const float k = seconds > 0 ? std::min(1.0f, m_elapsed / seconds) : 1.0f;
    m_shown = m_from + static_cast<long long>(std::llround(static_cast<double>(m_to - m_from) * k));
    m_written = engine::format::integer(m_shown);
    text->text = m_written;
    m_counting = k < 1;
}

void CountUp::describe(engine::TypeBuilder<CountUp>& t) {
    t.field("seconds", &CountUp::seconds);
}

} // namespace game
