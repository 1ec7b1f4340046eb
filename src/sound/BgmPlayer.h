#pragma once
// Background music by name ("System/BGMDefine.xml"): standard MIDI files played by a General MIDI
// soundfont, looping forever from each track's loop point, at the track's volume plus the master
// volume. Asking for the track that already plays changes nothing. The special names "_mute" and
// "_replay" silence and restore the music, "_stop" ends it.
//
// Without a sound device or a soundfont the player keeps its tracks, names, volumes and results,
// silently.
#include <cstdint>
#include <map>
#include <string>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "sound/AudioDevice.h"
#include "sound/MidiSequence.h"
#include "sound/MusicStream.h"

namespace banneret {

class JsonWriter;

struct BgmTrack {
    std::string path;
    int32_t vol = 0;   // hundredths of a decibel
    int32_t loopS = 0; // loop start in music time (768 ticks per quarter note); 0 = the whole piece
};

class BgmPlayer {
public:
    // The soundfont used when the settings name none (Debian's timgm6mb-soundfont).
    static constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // Debian's choice of General MIDI soundfont, when the default is not installed.
    static constexpr const char* FallbackSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    struct Options {
        std::string soundFont;    // "": DefaultSoundFont, else FallbackSoundFont; relative: in the game
        std::string deviceName;   // "" = the default OpenAL device
        bool renderThread = true; // false: the owner calls Pump (tests)
        // Nothing will ever be heard (the game's --mute): no device is opened and the synthesiser and
        // its soundfont are not loaded. Tracks, names, volumes and results stay as with sound.
        bool silent = false;
    };

    BgmPlayer();
    ~BgmPlayer();
    BgmPlayer(const BgmPlayer&) = delete;
    BgmPlayer& operator=(const BgmPlayer&) = delete;

    // Opens the device and the synthesiser (either may be missing, and `silent` skips the synthesiser:
    // the music is then silent), then reads "System/BGMDefine.xml" (reported on stderr when missing
    // or broken). S_OK.
    Result Init(const Options& options);
    Result Init() { return Init(Options{}); }
    // Reads track definitions: `File` elements with `path` (required), `name`, `vol`, `loop_s`. A
    // later name replaces an earlier one. The previous tracks are forgotten.
    Result LoadTracks(const std::string& path);

    // Plays a track by name: S_OK when it starts, S_FALSE when it is already playing (it goes on),
    // E_INVALIDARG for an unknown name, the load error for a file that cannot be played (the music
    // that plays goes on unchanged).
    Result Play(const std::string& name);
    // Loads a track's file into the cache ahead of use. E_INVALIDARG for an unknown name.
    Result Preload(const std::string& name);
    // Stores the master volume and applies it to the playing track at once.
    void SetMasterVolume(int32_t volume);
    int32_t MasterVolume() const noexcept { return masterVolume; }
    // The state dump's keys: "bgm_volume" (the master volume) and "bgm_track" (the music playing, ""
    // when none).
    void WriteDump(JsonWriter& json) const;
    int32_t Volume() const noexcept { return masterVolume; } // the same, by its older name
    // Empties the file cache (the playing track keeps its own copy).
    void ClearCache();
    // Ends the music and forgets the current track.
    void Stop();
    void Shutdown();

    // Renders ahead now (only needed without the render thread).
    void Pump() { stream.Pump(); }

    const std::string& CurrentPath() const noexcept { return currentPath; }
    // The name the current track was started by ("" when none plays).
    const std::string& CurrentName() const noexcept { return currentName; }
    int32_t TrackVolume() const noexcept { return trackVolume; }
    int32_t TrackLoopStart() const noexcept { return trackLoopStart; }
    // The volume set on the music right now (hundredths of a decibel).
    int32_t AppliedVolume() const noexcept { return appliedVolume; }
    bool IsSounding() const noexcept { return stream.HasSource(); }
    const MusicStream& Stream() const noexcept { return stream; }
    size_t CachedCount() const noexcept { return cache.size(); }
    const std::map<std::string, BgmTrack>& Tracks() const noexcept { return tracks; }

    static constexpr int32_t MinVolume = -9600;

private:
    Result LoadSequence(const std::string& path, Ref<MidiSequence>& out);
    void ApplyVolume(int32_t volume);
    void ApplyTrackVolume();

    Ref<AudioDevice> device;
    MusicStream stream;
    std::map<std::string, BgmTrack> tracks;
    std::map<std::string, Ref<MidiSequence>> cache; // by file path, as the loader caches segments
    std::string currentPath;
    std::string currentName;
    int32_t trackVolume = 0;
    int32_t trackLoopStart = 0;
    int32_t masterVolume = 0;
    int32_t appliedVolume = 0;
};

} // namespace banneret
