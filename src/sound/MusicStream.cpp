/*
 * Plays the music through FluidSynth, reached at run time through SynthLibrary, into an OpenAL
 * streaming source. Open builds the synthesiser with its soundfont, then one source with
 * BufferCount buffers, and can start a thread that refills them about every 10 ms. Each refill
 * renders FramesPerBuffer frames through the MidiSequencer, which calls back into Send,
 * AllNotesOff and Render. Those callbacks touch the synthesiser without locking, because each path
 * into the sequencer holds `lock`. Start and Stop reset the synthesiser and replace or clear the
 * sequence under the same lock.
 */
#include "sound/MusicStream.h"

#include <AL/al.h>

#include <chrono>
#include <cstdio>

#include "core/Paths.h"
#include "sound/SynthLibrary.h"

namespace banneret {

namespace {

// Only called once Open found the library.
const SynthLibrary* Fluid() {
    return SynthLibrary::Get();
}

fluid_synth_t* Synth(void* p) {
    return static_cast<fluid_synth_t*>(p);
}

void LogError(int, const char* message, void*) {
    std::fprintf(stderr, "music: %s\n", message);
}

// This runs once per process: errors and panics go to stderr, and the lower levels get no log
// function.
void QuietSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        Fluid()->fluid_set_log_function(FLUID_PANIC, LogError, nullptr);
        Fluid()->fluid_set_log_function(FLUID_ERR, LogError, nullptr);
        Fluid()->fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        Fluid()->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        Fluid()->fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

} // namespace

MusicStream::MusicStream() = default;

MusicStream::~MusicStream() {
    Close();
}

Result MusicStream::Open(const std::string& soundFont, Ref<AudioDevice> newDevice, bool startThread) {
    Close();
    std::string why;
    if (!SynthLibrary::Get(&why)) {
        std::fprintf(stderr, "%s; music is silent\n", why.c_str());
        return E_FAIL;
    }
    QuietSynthLog();
    fluid_settings_t* s = Fluid()->new_fluid_settings();
    if (!s)
        return E_OUTOFMEMORY;
    // The synthesiser renders at the rate the buffers are queued at, so pitch and tempo come out
    // right.
    Fluid()->fluid_settings_setnum(s, "synth.sample-rate", SampleRate);
    Fluid()->fluid_settings_setnum(s, "synth.gain", 0.4);
    Fluid()->fluid_settings_setint(s, "synth.reverb.active", 1);
    Fluid()->fluid_settings_setint(s, "synth.chorus.active", 0);
    Fluid()->fluid_settings_setint(s, "synth.threadsafe-api", 0); // our own lock guards it
    Fluid()->fluid_settings_setint(s, "synth.cpu-cores", 1);
    // Our pieces use a handful of instruments and never more than a few dozen notes at once: load an
    // instrument's samples when a piece selects it rather than the whole bank up front, and keep
    // fewer voices than the default 256.
    Fluid()->fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
    Fluid()->fluid_settings_setint(s, "synth.polyphony", 64);
    fluid_synth_t* sy = Fluid()->new_fluid_synth(s);
    if (!sy) {
        Fluid()->delete_fluid_settings(s);
        return E_OUTOFMEMORY;
    }
    std::string path = ResolvePath(soundFont);
    // On failure the synthesiser and settings are freed and `synth` stays null, so Start and
    // RenderOffline then do nothing.
    if (!FileExists(path) || Fluid()->fluid_synth_sfload(sy, path.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "%s: the soundfont cannot be loaded; music is silent\n", soundFont.c_str());
        Fluid()->delete_fluid_synth(sy);
        Fluid()->delete_fluid_settings(s);
        return E_FAIL;
    }
    settings = s;
    synth = sy;
    // Holds one buffer of interleaved stereo, reused by each FillOne.
    scratch.assign(FramesPerBuffer * 2, 0);

    device = std::move(newDevice);
    // A silent or absent device leaves no source: the synthesiser still exists, but nothing is
    // queued.
    if (device && !device->IsSilent()) {
        // Clears any earlier error so the checks below see only these calls.
        alGetError();
        ALuint src = 0;
        alGenSources(1, &src);
        ALuint buffers[BufferCount] = {};
        if (alGetError() == AL_NO_ERROR) {
            alGenBuffers(BufferCount, buffers);
            if (alGetError() == AL_NO_ERROR) {
                source = src;
                allBuffers.assign(buffers, buffers + BufferCount);
                freeBuffers = allBuffers;
                // Music is not positioned: it stays at the listener.
                alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(src, AL_POSITION, 0, 0, 0);
                alSourcef(src, AL_ROLLOFF_FACTOR, 0);
            } else {
                alDeleteSources(1, &src);
            }
        }
        if (!source)
            std::fprintf(stderr, "music: no OpenAL source for the music; music is silent\n");
    }
    // The thread only fills a source, so none is started without one.
    if (source && startThread) {
        stopping = false;
        thread = std::thread([this] { ThreadMain(); });
    }
    return S_OK;
}

void MusicStream::Close() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // The join happens outside the lock, because the thread must take the lock to leave its wait
    // and see `stopping`.
    if (thread.joinable())
        thread.join();
    std::lock_guard guard(lock);
    if (source) {
        StopLocked();
        ALuint src = source;
        alDeleteSources(1, &src);
        alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.data());
        source = 0;
        allBuffers.clear();
        freeBuffers.clear();
    }
    sequencer.Clear();
    if (synth)
        Fluid()->delete_fluid_synth(Synth(synth));
    if (settings)
        Fluid()->delete_fluid_settings(static_cast<fluid_settings_t*>(settings));
    synth = settings = nullptr;
    device = nullptr;
    stopping = false;
}

void MusicStream::Start(Ref<MidiSequence> sequence, int64_t loopTick) {
    {
        std::lock_guard guard(lock);
        if (!synth)
            return;
        StopLocked();
        // Clears the notes, programs and controllers of the previous piece so the new one starts
        // from defaults.
        Fluid()->fluid_synth_system_reset(Synth(synth));
        sequencer.Start(std::move(sequence), loopTick);
    }
    // Wakes the thread so the first buffer is queued now rather than after up to 10 ms.
    wake.notify_all();
}

void MusicStream::Stop() {
    std::lock_guard guard(lock);
    StopLocked();
    sequencer.Clear();
    if (synth)
        Fluid()->fluid_synth_system_reset(Synth(synth));
}

void MusicStream::StopLocked() {
    if (!source)
        return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0); // takes every queued buffer off the source
    // Once detached from the source, all buffers are free for the next piece.
    freeBuffers = allBuffers;
}

// The volume is in the hundredths of a decibel that BgmPlayer passes; AudioDevice::GainFromVolume
// turns it into an OpenAL gain.
void MusicStream::SetVolume(int32_t volume) {
    if (source)
        alSourcef(source, AL_GAIN, AudioDevice::GainFromVolume(volume));
}

// Queues at most one buffer: it takes back the buffers OpenAL has played, renders into a free one
// and queues it. It returns false when there is no source, no piece or no free buffer, which ends
// Pump.
bool MusicStream::FillOne() {
    std::lock_guard guard(lock);
    if (!source || !sequencer.IsPlaying())
        return false;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source, 1, &done);
        freeBuffers.push_back(done);
    }
    if (freeBuffers.empty())
        return false;
    ALuint buffer = freeBuffers.back();
    freeBuffers.pop_back();
    sequencer.Render(*this, scratch.data(), FramesPerBuffer);
    // The byte count is FramesPerBuffer frames × 2 channels × 2 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, scratch.data(), FramesPerBuffer * 4, SampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(source); // the first buffer, or after running dry
    return true;
}

void MusicStream::Pump() {
    while (FillOne()) {
    }
}

void MusicStream::ThreadMain() {
    // The lock is held only to test `stopping` and to wait. Pump takes it once per buffer, so
    // Start, Stop and Close get in between buffers.
    std::unique_lock guard(lock);
    while (!stopping) {
        guard.unlock();
        Pump();
        guard.lock();
        wake.wait_for(guard, std::chrono::milliseconds(10));
    }
}

// Renders straight into the caller's memory, with no OpenAL involved, under the same lock.
void MusicStream::RenderOffline(int16_t* out, int frames) {
    std::lock_guard guard(lock);
    if (synth)
        sequencer.Render(*this, out, frames);
}

int64_t MusicStream::Position() const {
    std::lock_guard guard(lock);
    return sequencer.Position();
}

int32_t MusicStream::Loops() const {
    std::lock_guard guard(lock);
    return sequencer.Loops();
}

int64_t MusicStream::LoopStartSample() const {
    std::lock_guard guard(lock);
    return sequencer.LoopStartSample();
}

int64_t MusicStream::EndSample() const {
    std::lock_guard guard(lock);
    return sequencer.EndSample();
}

void MusicStream::Send(const MidiEvent& e, const MidiSequence& sequence) {
    fluid_synth_t* s = Synth(synth);
    // Channel messages map one to one onto synthesiser calls, with the channel in the low four
    // bits of the status.
    int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80:
        Fluid()->fluid_synth_noteoff(s, channel, e.data1);
        break;
    case 0x90:
        Fluid()->fluid_synth_noteon(s, channel, e.data1, e.data2);
        break;
    case 0xA0:
        Fluid()->fluid_synth_key_pressure(s, channel, e.data1, e.data2);
        break;
    case 0xB0:
        Fluid()->fluid_synth_cc(s, channel, e.data1, e.data2);
        break;
    case 0xC0:
        Fluid()->fluid_synth_program_change(s, channel, e.data1);
        break;
    case 0xD0:
        Fluid()->fluid_synth_channel_pressure(s, channel, e.data1);
        break;
    case 0xE0:
        // The two 7-bit halves form the 14-bit bend, least significant first: 0x00 and 0x40 give
        // the centre, 8192.
        Fluid()->fluid_synth_pitch_bend(s, channel, e.data1 | e.data2 << 7);
        break;
    case 0xF0:
        if (e.sysexLength > 0)
            Fluid()->fluid_synth_sysex(
                s, reinterpret_cast<const char*>(sequence.SysexBytes().data() + e.sysexOffset),
                static_cast<int>(e.sysexLength), nullptr, nullptr, nullptr, 0);
        break;
    default:
        break;
    }
}

void MusicStream::AllNotesOff() {
    for (int channel = 0; channel < 16; ++channel)
        Fluid()->fluid_synth_all_notes_off(Synth(synth), channel);
}

void MusicStream::Render(int16_t* out, int frames) {
    // Left samples go to out[0], out[2] and so on, right samples to out[1], out[3]: the
    // interleaved layout the sequencer and OpenAL use.
    Fluid()->fluid_synth_write_s16(Synth(synth), frames, out, 0, 2, out, 1, 2);
}

} // namespace banneret
