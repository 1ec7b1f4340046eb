/*
 * Reads a WAV through WaveFile and computes its length. On a sounding device it uploads the
 * samples into a new OpenAL buffer whose format follows the channel count and bit depth. The
 * destructor deletes that buffer.
 */
#include "sound/WaveBuffer.h"

#include <AL/al.h>

#include <algorithm>

#include "sound/AudioDevice.h"

namespace banneret {

Result WaveBuffer::Load(const std::string& path, const AudioDevice& device, Ref<WaveBuffer>& out,
                        std::string* error) {
    WaveFormat format;
    std::vector<uint8_t> samples;
    if (Failed(WaveFile::Read(path, format, samples, error)))
        return E_INVALIDARG;
    Ref<WaveBuffer> wave(new WaveBuffer);
    wave->format = format;
    uint64_t frames = samples.size() / format.blockAlign;
    // WaveFile guarantees a nonzero blockAlign and a rate of at least 1000. For example, 22050
    // frames at 22050 Hz give 1000 ms, while 10 frames at 44100 Hz round down to 0 and become 1.
    wave->durationMs = static_cast<uint32_t>(std::max<uint64_t>(1, frames * 1000 / format.samplesPerSec));
    if (!device.IsSilent()) {
        ALenum alFormat = format.channels == 1
                              ? (format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                              : (format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        // Pending errors are cleared so each check reflects only the call before it.
        alGetError();
        ALuint name = 0;
        alGenBuffers(1, &name);
        if (alGetError() != AL_NO_ERROR) {
            if (error)
                *error = "no OpenAL buffer could be made";
            return E_OUTOFMEMORY;
        }
        alBufferData(name, alFormat, samples.data(), static_cast<ALsizei>(samples.size()),
                     static_cast<ALsizei>(format.samplesPerSec));
        if (alGetError() != AL_NO_ERROR) {
            // The refused buffer is deleted, and `out` is left untouched on every failure.
            alDeleteBuffers(1, &name);
            if (error)
                *error = "OpenAL refused the samples";
            return E_OUTOFMEMORY;
        }
        wave->buffer = name;
    }
    out = std::move(wave);
    return S_OK;
}

WaveBuffer::~WaveBuffer() {
    if (buffer) {
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
}

} // namespace banneret
