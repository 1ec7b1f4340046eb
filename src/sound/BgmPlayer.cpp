/*
 * Plays background music by track name, using an XML file of track definitions. Init acquires the
 * shared audio device, opens the MIDI stream with a sound font unless the device is silent, and
 * loads the track table. Play looks up a track, loads its sequence through a cache keyed by path,
 * and starts the stream at the track's loop point. The volume applied is always the track's volume
 * plus the master volume, clamped, and Stop and Shutdown reset the track state.
 */
#include "sound/BgmPlayer.h"

#include <algorithm>
#include <cstdio>

#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

namespace {

const char* const DefinitionsPath = "System/BGMDefine.xml";
// Hundredths of a decibel; GainFromVolume turns -10000 into a gain of 1e-5.
constexpr int32_t Silent = -10000;

} // namespace

BgmPlayer::BgmPlayer() = default;

BgmPlayer::~BgmPlayer() {
    Shutdown();
}

Result BgmPlayer::Init(const Options& options) {
    Shutdown();
    device = AudioDevice::Acquire(options.deviceName, options.silent);
    std::string soundFont = options.soundFont;
    // The default font is used unless it is missing and the fallback exists, so when both are
    // missing the default is still passed on.
    if (soundFont.empty())
        soundFont = FileExists(DefaultSoundFont) || !FileExists(FallbackSoundFont) ? DefaultSoundFont
                                                                                   : FallbackSoundFont;
    if (!device->IsSilent())
        stream.Open(soundFont, device, options.renderThread);
    ApplyTrackVolume();
    // A missing definitions file is reported, but Init still returns S_OK.
    if (!FileExists(DefinitionsPath)) {
        ReportProblem(DefinitionsPath, 0, "missing; no music is defined");
        return S_OK;
    }
    LoadTracks(DefinitionsPath);
    return S_OK;
}

Result BgmPlayer::LoadTracks(const std::string& path) {
    tracks.clear();
    XmlNode root;
    if (Result r = LoadDataFile(path, root, true); Failed(r))
        return r;
    XmlNodeList files;
    files.SelectNodes(root, "File");
    for (int32_t i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        BgmTrack track;
        track.path = file.GetAttrString("path");
        // A File without a path is skipped; a repeated name keeps the last definition.
        if (track.path.empty())
            continue;
        track.vol = file.GetAttrInt("vol");
        track.loopS = file.GetAttrInt("loop_s");
        tracks[file.GetAttrString("name")] = track;
    }
    return S_OK;
}

// Play and Preload share this cache. Failures are not cached, so a broken file is loaded again and
// reported on every request.
Result BgmPlayer::LoadSequence(const std::string& path, Ref<MidiSequence>& out) {
    auto it = cache.find(path);
    if (it != cache.end()) {
        out = it->second;
        return S_OK;
    }
    std::string error;
    Ref<MidiSequence> sequence;
    if (Result r = MidiSequence::Load(path, sequence, &error); Failed(r)) {
        ReportProblem(path, 0, "cannot be played: " + error);
        return r;
    }
    cache.emplace(path, sequence);
    out = std::move(sequence);
    return S_OK;
}

// "_mute" and "_replay" only set the volume and then go on to the track lookup, so they return
// E_INVALIDARG unless a track has that name.
Result BgmPlayer::Play(const std::string& name) {
    if (name == "_mute")
        ApplyVolume(Silent);
    else if (name == "_replay")
        ApplyTrackVolume();
    if (name == "_stop") {
        Stop();
        return S_OK;
    }
    auto it = tracks.find(name);
    if (it == tracks.end())
        return E_INVALIDARG;
    const BgmTrack& track = it->second;
    // Paths are compared, not names: a second name for the playing file returns S_FALSE without
    // restarting, and currentName keeps the earlier name.
    if (track.path == currentPath)
        return S_FALSE;
    Ref<MidiSequence> sequence;
    // A track that cannot be loaded does not become current: the music that plays keeps its own
    // volume and loop point.
    if (Result r = LoadSequence(track.path, sequence); Failed(r))
        return r;
    currentPath = track.path;
    currentName = name;
    trackVolume = track.vol;
    trackLoopStart = track.loopS;
    // A loop_s of 0 or less loops from tick 0.
    int64_t loopTick = trackLoopStart > 0 ? sequence->TicksFromMusicTime(trackLoopStart) : 0;
    stream.Start(sequence, loopTick);
    ApplyTrackVolume();
    return S_OK;
}

Result BgmPlayer::Preload(const std::string& name) {
    auto it = tracks.find(name);
    if (it == tracks.end())
        return E_INVALIDARG;
    Ref<MidiSequence> sequence;
    return LoadSequence(it->second.path, sequence);
}

void BgmPlayer::SetMasterVolume(int32_t volume) {
    masterVolume = volume;
    ApplyTrackVolume();
}

void BgmPlayer::ApplyTrackVolume() {
    // The sum is taken in 64 bits so it cannot overflow. For example, a track at -500 and master
    // at -2000 give -2500, while any sum above 0 is clamped to 0.
    ApplyVolume(static_cast<int32_t>(std::clamp<int64_t>(int64_t(trackVolume) + masterVolume, MinVolume, 0)));
}

void BgmPlayer::ApplyVolume(int32_t volume) {
    appliedVolume = volume;
    stream.SetVolume(volume);
}

void BgmPlayer::ClearCache() {
    cache.clear();
}

void BgmPlayer::Stop() {
    currentPath.clear();
    currentName.clear();
    trackVolume = 0;
    trackLoopStart = 0;
    ApplyVolume(Silent);
    stream.Stop();
}

void BgmPlayer::Shutdown() {
    stream.Close();
    currentPath.clear();
    currentName.clear();
    trackVolume = trackLoopStart = 0;
    cache.clear();
    device = nullptr;
}

void BgmPlayer::WriteDump(JsonWriter& json) const {
    json.Key("bgm_volume");
    json.Int(masterVolume);
    json.Key("bgm_track");
    json.String(currentName);
}

} // namespace banneret
