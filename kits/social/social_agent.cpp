// The stand-in social agent answers at once on the caller's thread, so start-up is deterministic.
#include "kits/social/social_agent.h"

#include "engine/core/log.h"

namespace kits::social {

SocialAgent& SocialAgent::shared() {
    static SocialAgent agent;
    return agent;
}

void SocialAgent::initialise(InitDone done, HideGame onHideGame) {
    m_onHideGame = std::move(onHideGame);
    m_initialised = !m_fails;
    if (done) done();
}

void SocialAgent::activateApp() {
    ++m_activations;
    engine::log::info("social: app activated");
}

void SocialAgent::setGameShown(bool isGameShown) {
    if (m_onHideGame) m_onHideGame(isGameShown);
}

void SocialAgent::reset() {
    m_initialised = false;
    m_fails = false;
    m_activations = 0;
    m_onHideGame = {};
}

} // namespace kits::social
