// The sound manager: one music source and one effects source that both scenes play through, kept
// alive across scene loads so the menu's music runs on into the ride. The saved "Sound" and
// "Music" levels reach the two sources every frame, so a slider anywhere is heard at once.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <memory>

namespace game {

/// Every sound the game names; 0 and 1 are music, the rest effects.
enum class AudioClp {
    MainMenu = 0,
    GamePlay = 1,
    LevelComplete = 2,
    LevelFail = 3,
    ButtonClick = 4,
    Purchased = 5,
    LetsGo = 6,
    CheckPoint = 7,
    Coin = 8,
    Parked = 9,
    NoMoney = 10,
    CarChange = 11,
    Horn = 12
};

/// Plays interface effects and background music; reached only through `instance`.
class SoundManager : public engine::Component {
public:
    static inline engine::Ref<SoundManager> instance;

    engine::Ref<engine::AudioSource> bg;
    engine::Ref<engine::AudioSource> effects;
    std::shared_ptr<engine::AudioClip> mainMenu;
    std::shared_ptr<engine::AudioClip> gamePlay;
    std::shared_ptr<engine::AudioClip> levelComplete;
    std::shared_ptr<engine::AudioClip> levelFail;
    std::shared_ptr<engine::AudioClip> buttonClick;
    std::shared_ptr<engine::AudioClip> purchased;
    std::shared_ptr<engine::AudioClip> letsGo;
    std::shared_ptr<engine::AudioClip> checkPoint;
    std::shared_ptr<engine::AudioClip> coin;
    std::shared_ptr<engine::AudioClip> parked;
    std::shared_ptr<engine::AudioClip> noMoney;
    std::shared_ptr<engine::AudioClip> carChange;
    std::shared_ptr<engine::AudioClip> Horn;

    /// Restarts `effects` on the effect clip of `clp`; music values and unknown numbers are ignored.
    void PlayAudioClip(AudioClp clp);
    /// Restarts `bg` on the music clip of `cpl`; any other value leaves the music as it is.
    void Play_BG(AudioClp cpl);
    /// The button click, always through the registered manager.
    void ButtonClick();
    /// `effects` volume ← saved "Sound".
    void SetSound();
    /// `bg` volume ← saved "Music".
    void SetMusic();

    void onCreate() override;
    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<SoundManager>& t);

private:
    // Bindings pass numbers; the enumeration is what code calls.
    void playAudioClipNumber(int clp) { PlayAudioClip(static_cast<AudioClp>(clp)); }
    void playBgNumber(int cpl) { Play_BG(static_cast<AudioClp>(cpl)); }
    std::shared_ptr<engine::AudioClip> effectClip(AudioClp clp) const;
};

} // namespace game
