#pragma once
// Short WAV effects by name ("System/WaveDefine.xml"), each copy from its own 3D position. Names get
// ids on first sight (a name without a definition keeps its id and never plays). One master buffer
// per file; every copy that sounds is a voice sharing the master's samples, and voices are reused
// once they have stopped. A minimum interval between two starts of one effect keeps many units
// hitting at once from stacking the same sound.
//
// Volumes are hundredths of a decibel (0 full, -10000 silent). Positions are world coordinates: x
// to the right, y toward the bottom of the screen, z height; only mono files are positioned.
// Without a sound device everything behaves the same, silently.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "sound/AudioDevice.h"
#include "sound/WaveBuffer.h"
#include "sound/WaveCache.h"

namespace banneret {

class JsonWriter;

class SoundEffects {
public:
    // Milliseconds of the system timer (the start interval does not follow the game clock).
    using TickSource = std::function<uint32_t()>;

    SoundEffects();
    virtual ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // Opens the sound device (a missing one leaves the effects silent, not failed), places the
    // listener, then reads "System/WaveDefine.xml". A missing definitions file is reported on stderr
    // and leaves every effect undefined. `deviceName` "" is the default device; `silent` opens none
    // (a muted run: every name, id and result stays, nothing sounds).
    Result Init(const std::string& deviceName = {}, bool silent = false);
    // Reads effect definitions: the root's `rolloff` and `File` elements with `path`, `name`, `vol`
    // and `interval`. A name defined again keeps its id and is redefined.
    Result LoadDefinitions(const std::string& path);

    // Plays the effect at a position: S_OK when it sounds, S_FALSE when it started less than its
    // interval ago, E_PENDING when the name has no loadable file.
    Result Play(const std::string& name, float x, float y, float z);
    // User-interface sounds: at the listener, so they sound centred.
    Result Play(const std::string& name);
    Result PlayId(int32_t id, float x, float y, float z);

    // The id of a name, assigning the next one when it is new (ids start at 1).
    int32_t IdOf(const std::string& name);
    // Whether the definitions define an effect of that name.
    bool IsDefined(const std::string& name) const;

    void SetListenerPosition(float x, float y, float z);
    void SetMasterVolume(int32_t volume) { masterVolume = volume; }
    int32_t MasterVolume() const noexcept { return masterVolume; }
    // The state dump's key "sound_volume" (the master volume of the effects).
    void WriteDump(JsonWriter& json) const;

    // Queues the file of a defined effect for loading ahead; false for an unknown name or no file.
    bool Preload(const std::string& name);
    // Stops and drops every voice and master buffer and empties the wave cache.
    virtual void StopAll();
    // Releases everything, the device last. Init may be called again afterwards.
    void Shutdown();

    bool IsSilent() const noexcept { return !device || device->IsSilent(); }
    float Rolloff() const noexcept { return rolloff; }
    // Voices an effect has made so far (they are kept for reuse); 0 for an unknown id.
    int32_t VoiceCount(int32_t id) const;
    // The volume the last start of an effect used, after clamping.
    int32_t LastVolume(int32_t id) const;
    WaveCache& Cache() noexcept { return cache; }

    // Tests drive the interval timer.
    void SetTickSource(TickSource source);

    static constexpr uint32_t DefaultInterval = 200;

private:
    struct Voice {
        uint32_t source = 0;  // OpenAL source, 0 on a silent device
        uint32_t started = 0; // tick of the start (silent voices end by the clock)
        uint32_t durationMs = 0;
    };
    struct Effect {
        int32_t volume = 0;
        uint32_t interval = DefaultInterval;
        uint32_t lastStart = 0;
        int32_t lastVolume = 0;
        std::string path;
        Ref<WaveBuffer> master;
        std::vector<Voice> voices;
    };

    uint32_t Now() const { return ticks(); }
    // The id of a name that has one, else 0 (never assigns).
    int32_t FindId(const std::string& name) const;
    bool VoicePlaying(const Voice& voice, uint32_t now) const;
    void StartVoice(Voice& voice, const Effect& effect, int32_t volume, float x, float y, float z,
                    uint32_t now);
    void DropVoices(Effect& effect);

    Ref<AudioDevice> device;
    TickSource ticks;
    float listenerPos[3] = {0, 0, 0};
    float rolloff = 1.0f;
    int32_t masterVolume = 0;

    mutable std::mutex nameLock; // guards names and nextId
    std::map<std::string, int32_t> names;
    int32_t nextId = 1;

    std::map<int32_t, Effect> effects;
    WaveCache cache;
};

} // namespace banneret
