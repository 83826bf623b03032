// AudioSource and AudioListener: the components through which the game plays sound. A source
// plays a clip on its object (2-D or positioned in 3-D); the listener is the ears, usually on the
// camera, and carries the global volume and pause flag. Both work without an audio system too:
// a source then keeps its playing state and position by the clock, so game logic tests need no device.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip; ///< changing it stops the source
    bool playOnAwake = true;         ///< start playing each time the source is activated
    bool loop = false;
    float volume = 1; ///< 0..1
    float pitch = 1;  ///< playback rate: 2 plays an octave up in half the time
    bool mute = false;
    float minDistance = 1;   ///< full volume within this distance (3-D)
    float maxDistance = 500; ///< no further roll-off beyond this distance (3-D)
    float dopplerLevel = 1;  ///< 0: no doppler shift
    float spatialBlend = 0;  ///< 0: 2-D (same everywhere), 1: fully 3-D

    /// Plays the clip from the start (or from `time` if it was set while stopped).
    void play();
    /// Stops the clip and any one-shots; the position returns to 0.
    void stop();
    void pause();
    void unPause();
    /// Plays `oneShot` once over whatever else the source plays, at volume × `volumeScale`;
    /// it does not change the source's clip, `time` or `isPlaying`.
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    /// True from play() until the clip ends (never for a looping clip), stop() or pause().
    bool isPlaying() const;
    /// Playback position in seconds.
    float time() const;
    void setTime(float seconds);

    static void describe(TypeBuilder<AudioSource>& t);

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    enum class State : std::uint8_t { Stopped, Playing, Paused };
    // What was last handed to the mixer, so unchanged settings are not sent every frame.
    struct Applied {
        float gain = -1, pitch = -1, minDistance = -1, maxDistance = -1;
        int looping = -1, relative = -1;
    };

    // A clip assigned since the last call stops the source (and rewinds it, unless nothing was
    // bound before, so a `time` authored or set before the first play survives).
    void refreshClip();
    bool clipChanged() const { return clip != m_bound; }
    bool deviceDriven() const { return m_system && m_alSource != 0; }
    // The clock without a device: position advances by real frame time × pitch.
    void advance(double seconds);

    AudioSystem* m_system = nullptr;
    unsigned m_alSource = 0;
    bool m_registered = false; // in the system's every-frame list
    std::shared_ptr<AudioClip> m_bound;
    State m_state = State::Stopped;
    double m_time = 0;
    Vec3 m_lastPosition;
    bool m_hasLastPosition = false;
    Applied m_applied;
};

class AudioListener : public Component {
public:
    ~AudioListener() override;

    /// Global volume of everything heard, 0..1; applied every frame.
    static inline float volume = 1;
    /// Global pause: every playing source and one-shot holds its place until it is cleared.
    static inline bool pause = false;
    static void setVolume(float v) { volume = v; }
    static float getVolume() { return volume; }
    static void setPause(bool p) { pause = p; }
    static bool getPause() { return pause; }

    static void describe(TypeBuilder<AudioListener>& t);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* m_system = nullptr;
    Vec3 m_lastPosition;
    bool m_hasLastPosition = false;
};

} // namespace engine
