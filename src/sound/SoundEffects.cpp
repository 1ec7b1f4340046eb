/*
 * Maps effect names to ids and plays each effect's master buffer through voices, one OpenAL source
 * per voice. Init takes the device, places the listener and reads the definitions. PlayId fetches
 * the master through the wave cache on first use, applies the per-effect start interval against
 * the tick source, then reuses a stopped voice or makes a new source. On a silent device voices
 * have no source and end by the clock, using the master's duration. StopAll and Shutdown drop
 * voices and masters before the cache and the device go.
 */
#include "sound/SoundEffects.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

namespace {

// The count is truncated to 32 bits, so it wraps after about 49.7 days; the unsigned subtractions
// in PlayId and VoicePlaying still give the elapsed time across the wrap.
uint32_t SteadyTicks() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr int32_t MinVolume = -10000;
constexpr float MaxRolloff = 10.0f;
const char* const DefinitionsPath = "System/WaveDefine.xml";

// Summing in 64 bits keeps two extreme int32 volumes from overflowing; for example, master -3000
// plus effect -8000 is -11000, which is clamped to -10000.
int32_t ClampVolume(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, MinVolume, 0));
}

// A zero or negative interval gives DefaultInterval, 200 ms.
uint32_t IntervalFrom(int32_t value) {
    return value > 0 ? static_cast<uint32_t>(value) : SoundEffects::DefaultInterval;
}

} // namespace

SoundEffects::SoundEffects() : ticks(SteadyTicks) {}

SoundEffects::~SoundEffects() {
    Shutdown();
}

// A null function restores the steady clock, so Now() always has something to call.
void SoundEffects::SetTickSource(TickSource source) {
    ticks = source ? std::move(source) : TickSource(SteadyTicks);
}

Result SoundEffects::Init(const std::string& deviceName, bool silent) {
    // Voices and masters of the previous device are released before the device is replaced.
    StopAll();
    device = AudioDevice::Acquire(deviceName, silent);
    if (!device->IsSilent()) {
        // The listener stands at its position, still, with the default orientation: +x is to its
        // right. Our world is left-handed (x right, y down the screen, z height), OpenAL's is
        // right-handed, so z changes sign on the way in.
        alListener3f(AL_POSITION, listenerPos[0], listenerPos[1], -listenerPos[2]);
        alListener3f(AL_VELOCITY, 0, 0, 0);
    }
    // The cache makes its buffers on this device, so it must be set before the first Get in
    // PlayId.
    cache.SetDevice(device);
    if (!FileExists(DefinitionsPath)) {
        ReportProblem(DefinitionsPath, 0, "missing; no sound effect is defined");
        return S_OK;
    }
    // A broken definitions file is reported by LoadDefinitions; the game still starts.
    LoadDefinitions(DefinitionsPath);
    return S_OK;
}

Result SoundEffects::LoadDefinitions(const std::string& path) {
    XmlNode root;
    if (Result r = LoadDataFile(path, root, true); Failed(r))
        return r;
    float value = root.GetAttrFloat("rolloff");
    // The negated test also catches NaN, which fails every comparison. Negative or NaN rolloff
    // becomes 0, and 12 becomes 10 with a report.
    if (!(value >= 0))
        value = 0;
    if (value > MaxRolloff) {
        ReportAt(root, "rolloff " + FormatNumber(value) + " is above " + FormatNumber(MaxRolloff) + "; " +
                           FormatNumber(MaxRolloff) + " is used");
        value = MaxRolloff;
    }
    rolloff = value;

    XmlNodeList files;
    files.SelectNodes(root, "File");
    // Read once for the whole file. With interval 200 and now 5000, lastStart is 4800; the
    // difference of 200 is not below 200, so the first Play passes.
    uint32_t now = Now();
    for (int32_t i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        int32_t id = IdOf(file.GetAttrString("name"));
        Effect& effect = effects[id];
        // A redefinition releases the old sources and master, so the next Play loads the new path.
        DropVoices(effect);
        effect.master = nullptr;
        effect.path = file.GetAttrString("path");
        effect.volume = file.GetAttrInt("vol");
        effect.interval = IntervalFrom(file.GetAttrInt("interval"));
        effect.lastStart = now - effect.interval; // it may start at once
    }
    return S_OK;
}

int32_t SoundEffects::FindId(const std::string& name) const {
    std::lock_guard lock(nameLock);
    auto it = names.find(name);
    // 0 is never assigned by IdOf, so it can stand for "no id".
    return it == names.end() ? 0 : it->second;
}

bool SoundEffects::IsDefined(const std::string& name) const {
    const int32_t id = FindId(name);
    return id != 0 && effects.count(id) > 0;
}

int32_t SoundEffects::IdOf(const std::string& name) {
    std::lock_guard lock(nameLock);
    // nextId is inserted only when the name is absent and advances only then, so ids run 1, 2, 3
    // without gaps.
    auto [it, added] = names.try_emplace(name, nextId);
    if (added)
        ++nextId;
    return it->second;
}

Result SoundEffects::Play(const std::string& name) {
    // At the listener's own position a mono effect is at distance 0.
    return Play(name, listenerPos[0], listenerPos[1], listenerPos[2]);
}

Result SoundEffects::Play(const std::string& name, float x, float y, float z) {
    return PlayId(IdOf(name), x, y, z);
}

Result SoundEffects::PlayId(int32_t id, float x, float y, float z) {
    // An id not yet in the map gets a default Effect whose interval counts from its creation.
    auto [it, added] = effects.try_emplace(id);
    Effect& effect = it->second;
    if (added)
        effect.lastStart = Now();
    // The master is fetched lazily. With no device it stays null and the call returns E_PENDING; a
    // failed load is not cached, so each later Play tries again.
    if (!effect.master) {
        if (device)
            effect.master = cache.Get(effect.path);
        if (!effect.master)
            return E_PENDING;
    }
    int32_t volume = ClampVolume(int64_t(masterVolume) + effect.volume);

    uint32_t now = Now();
    // With lastStart 1000, now 1150 and interval 200, 150 is below 200, so the result is S_FALSE
    // and lastStart is unchanged; the interval counts from the last start that sounded.
    if (now - effect.lastStart < effect.interval)
        return S_FALSE;
    effect.lastStart = now;
    effect.lastVolume = volume;

    // Voices are never removed here, so the list grows to the largest number of copies that
    // overlapped.
    for (Voice& voice : effect.voices) {
        if (!VoicePlaying(voice, now)) {
            StartVoice(voice, effect, volume, x, y, z, now);
            return S_OK;
        }
    }
    Voice voice;
    if (!device->IsSilent()) {
        // Pending errors are cleared so the check below reflects only alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return E_OUTOFMEMORY; // every source of the device is in use
        // The source is bound to the master once; reused voices keep that binding, and a
        // redefinition drops them.
        alSourcei(source, AL_BUFFER, static_cast<ALint>(effect.master->Buffer()));
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
        voice.source = source;
    }
    // push_back may reallocate, so the new voice is reached through back().
    effect.voices.push_back(voice);
    StartVoice(effect.voices.back(), effect, volume, x, y, z, now);
    return S_OK;
}

bool SoundEffects::VoicePlaying(const Voice& voice, uint32_t now) const {
    // A silent voice counts as playing until durationMs has passed since its start.
    if (!voice.source)
        return now - voice.started < voice.durationMs;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // A paused source counts as playing, so it is not reused.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void SoundEffects::StartVoice(Voice& voice, const Effect& effect, int32_t volume, float x, float y, float z,
                              uint32_t now) {
    // Start and length are recorded for every voice, because silent voices need them to end.
    voice.started = now;
    voice.durationMs = effect.master->DurationMs();
    if (!voice.source)
        return;
    alSourcef(voice.source, AL_GAIN, AudioDevice::GainFromVolume(volume));
    if (effect.master->IsMono()) {
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, rolloff);
        // z changes sign here just as it does for the listener.
        alSource3f(voice.source, AL_POSITION, x, y, -z);
    } else {
        // Stereo files are not placed in space: they sound at the listener, at full level.
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0);
        alSource3f(voice.source, AL_POSITION, 0, 0, 0);
    }
    alSourcePlay(voice.source);
}

void SoundEffects::DropVoices(Effect& effect) {
    for (Voice& voice : effect.voices) {
        if (voice.source) {
            ALuint source = voice.source;
            // The source is stopped before it is deleted.
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
    }
    effect.voices.clear();
}

void SoundEffects::SetListenerPosition(float x, float y, float z) {
    // The position is kept even when silent, so Play(name) uses it.
    listenerPos[0] = x;
    listenerPos[1] = y;
    listenerPos[2] = z;
    if (device && !device->IsSilent())
        alListener3f(AL_POSITION, x, y, -z);
}

bool SoundEffects::Preload(const std::string& name) {
    // Unlike Play, this never assigns an id.
    const int32_t id = FindId(name);
    if (id == 0)
        return false;
    auto it = effects.find(id);
    if (it == effects.end() || it->second.path.empty())
        return false;
    cache.Request(it->second.path);
    return true;
}

void SoundEffects::StopAll() {
    // Definitions and ids survive; the next Play loads the masters again.
    for (auto& [id, effect] : effects) {
        DropVoices(effect);
        effect.master = nullptr;
    }
    cache.Clear();
}

void SoundEffects::Shutdown() {
    // Voices go first, then the cache's thread and buffers, and the device last.
    StopAll();
    cache.Shutdown();
    device = nullptr;
}

int32_t SoundEffects::VoiceCount(int32_t id) const {
    auto it = effects.find(id);
    return it == effects.end() ? 0 : static_cast<int32_t>(it->second.voices.size());
}

int32_t SoundEffects::LastVolume(int32_t id) const {
    auto it = effects.find(id);
    return it == effects.end() ? 0 : it->second.lastVolume;
}

void SoundEffects::WriteDump(JsonWriter& json) const {
    json.Key("sound_volume");
    json.Int(masterVolume);
}

} // namespace banneret
