// The sound manager's clips, its one-of-a-kind registration and the every-frame volume levels.
// One effects source on purpose: a new effect cuts the one playing, as the interface expects.
#include "game/core/sound_manager.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "game/core/saved_state.h"

namespace game {

// Maps an effect to its authored clip. The switch has no default, so a compiler can warn when a
// new enumerator gets no case. Music values, and numbers outside the enumeration, end in null.
std::shared_ptr<engine::AudioClip> SoundManager::effectClip(AudioClp clp) const {
    switch (clp) {
    case AudioClp::LevelComplete:
        return levelComplete;
    case AudioClp::LevelFail:
        return levelFail;
    case AudioClp::ButtonClick:
        return buttonClick;
    case AudioClp::Purchased:
        return purchased;
    case AudioClp::LetsGo:
        return letsGo;
    case AudioClp::CheckPoint:
        return checkPoint;
    case AudioClp::Coin:
        return coin;
    case AudioClp::Parked:
        return parked;
    case AudioClp::NoMoney:
        return noMoney;
    case AudioClp::CarChange:
        return carChange;
    case AudioClp::Horn:
        return Horn;
    case AudioClp::MainMenu:
    case AudioClp::GamePlay:
        break;
    }
    return nullptr;
}

// The range test relies on the effects being numbered without gaps from LevelComplete (2) to Horn
// (12): 1 and 13 both return here, before the current effect is cut. An effect added after Horn
// needs the upper bound moved as well.
void SoundManager::PlayAudioClip(AudioClp clp) {
    const int n = static_cast<int>(clp);
    if (n < static_cast<int>(AudioClp::LevelComplete) || n > static_cast<int>(AudioClp::Horn)) return;
    if (!effects) return;
    // Stop first so the clip restarts from its beginning even when it is the one already playing.
    effects->stop();
    effects->clip = effectClip(clp);
    effects->play();
}

void SoundManager::Play_BG(AudioClp cpl) {
    if (!bg) return;
    if (cpl == AudioClp::MainMenu) {
        bg->clip = mainMenu;
    } else if (cpl == AudioClp::GamePlay) {
        bg->clip = gamePlay;
    } else {
        // Leaving before the stop below lets the current music play on when an effect value
        // arrives.
        return;
    }
    bg->stop();
    bg->play();
}

// Goes through the registered instance rather than `this`, so a button bound to another copy still
// sounds on the manager that holds the registration. Silent when none is registered.
void SoundManager::ButtonClick() {
    if (instance) instance->PlayAudioClip(AudioClp::ButtonClick);
}

void SoundManager::SetSound() {
    if (effects) effects->volume = prefs().getFloat("Sound");
}

void SoundManager::SetMusic() {
    if (bg) bg->volume = prefs().getFloat("Music");
}

// Only the copy that wins the claim is marked to outlive scene loads; a loser returns before that
// step.
void SoundManager::onCreate() {
    if (!engine::claimSingleton(instance, *this)) return;
    object().markSurvivesLoads();
}

void SoundManager::onStart() {
    PlayAudioClip(AudioClp::ButtonClick);
}

// Reading the store each frame means a changed level needs no notification, but a volume set
// directly on either source lasts only until the next update.
void SoundManager::update() {
    SetSound();
    SetMusic();
}

void SoundManager::describe(engine::TypeBuilder<SoundManager>& t) {
    t.field("bg", &SoundManager::bg)
        .field("effects", &SoundManager::effects)
        .field("mainMenu", &SoundManager::mainMenu)
        .field("gamePlay", &SoundManager::gamePlay)
        .field("levelComplete", &SoundManager::levelComplete)
        .field("levelFail", &SoundManager::levelFail)
        .field("buttonClick", &SoundManager::buttonClick)
        .field("purchased", &SoundManager::purchased)
        .field("letsGo", &SoundManager::letsGo)
        .field("checkPoint", &SoundManager::checkPoint)
        .field("coin", &SoundManager::coin)
        .field("parked", &SoundManager::parked)
        .field("noMoney", &SoundManager::noMoney)
        .field("carChange", &SoundManager::carChange)
        .field("Horn", &SoundManager::Horn);
    // The two clip operations bind the number wrappers, whose casts check nothing; the tests
    // inside PlayAudioClip and Play_BG do the filtering.
    t.op("PlayAudioClip", &SoundManager::playAudioClipNumber)
        .op("Play_BG", &SoundManager::playBgNumber)
        .op("ButtonClick", &SoundManager::ButtonClick)
        .op("SetSound", &SoundManager::SetSound)
        .op("SetMusic", &SoundManager::SetMusic);
}

} // namespace game
