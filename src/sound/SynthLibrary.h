#pragma once
// The MIDI synthesiser's library, opened at the first music stream rather than linked: a run without
// music (--mute, no audio device) never maps it or the sound servers' libraries it pulls in.
#include <fluidsynth.h>

#include <string>

namespace banneret {

struct SynthLibrary {
#define BANNERET_SYNTH_FUNCTIONS(X)                                                                          \
    X(fluid_set_log_function)                                                                                \
    X(new_fluid_settings)                                                                                    \
    X(delete_fluid_settings)                                                                                 \
    X(fluid_settings_setint)                                                                                 \
    X(fluid_settings_setnum)                                                                                 \
    X(new_fluid_synth)                                                                                       \
    X(delete_fluid_synth)                                                                                    \
    X(fluid_synth_sfload)                                                                                    \
    X(fluid_synth_system_reset)                                                                              \
    X(fluid_synth_noteon)                                                                                    \
    X(fluid_synth_noteoff)                                                                                   \
    X(fluid_synth_key_pressure)                                                                              \
    X(fluid_synth_cc)                                                                                        \
    X(fluid_synth_program_change)                                                                            \
    X(fluid_synth_channel_pressure)                                                                          \
    X(fluid_synth_pitch_bend)                                                                                \
    X(fluid_synth_sysex)                                                                                     \
    X(fluid_synth_all_notes_off)                                                                             \
    X(fluid_synth_write_s16)
#define BANNERET_SYNTH_POINTER(name) decltype(&::name) name = nullptr;
    BANNERET_SYNTH_FUNCTIONS(BANNERET_SYNTH_POINTER)
#undef BANNERET_SYNTH_POINTER

    // The library with every function found, opened once for the process (it stays loaded); null when
    // it cannot be opened or lacks a function, with the reason in `error` (the same text every call).
    static const SynthLibrary* Get(std::string* error = nullptr);
};

} // namespace banneret
