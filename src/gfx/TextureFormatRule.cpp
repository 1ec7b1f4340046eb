/*
 * Holds the program-wide texture format rule in a mutex-guarded global. Decide computes a rule
 * from the render-target format, the plain format and the flags. Apply feeds it the adapter's two
 * choices and installs the result. Current hands out copies.
 */
#include "gfx/TextureFormatRule.h"

#include <mutex>

#include "gfx/DisplayAdapter.h"
#include "gfx/RenderDevice.h"

namespace banneret {

namespace {

std::mutex ruleLock;
TextureFormatRule current;

bool IsCandidate(TextureFormat f) {
    return f == TextureFormat::A8R8G8B8 || f == TextureFormat::A4R4G4B4 || f == TextureFormat::A1R5G5B5 ||
           f == TextureFormat::A8R3G3B2;
}

} // namespace

TextureFormatRule TextureFormatRule::Decide(TextureFormat a, TextureFormat b, bool noEx, bool manageTex,
                                            bool mirror, bool squareOnlyDevice) {
    TextureFormatRule r;
    // Example: a = X8R8G8B8, b = A8R8G8B8, no flags: the formats differ and a is not a candidate,
    // so blank textures are managed A8R8G8B8, targets are X8R8G8B8, and windows use a colour key.
    if (a == b || noEx || IsCandidate(a)) {
        r.managedFormat = r.targetFormat = a;
        r.blankTextureMode = false;
    } else {
        r.managedFormat = b;
        r.targetFormat = a;
        r.blankTextureMode = true;
        r.colorKeyWindows = true;
    }
    // This runs after the branch, so manageTex overrides either outcome but leaves colorKeyWindows
    // as the branch set it.
    if (manageTex) {
        r.managedFormat = r.targetFormat = b;
        r.blankTextureMode = true;
    }
    r.squareTexturesOnly = mirror || squareOnlyDevice;
    return r;
}

void TextureFormatRule::Apply(const DisplayAdapter& adapter, const DeviceCaps& caps, bool noEx,
                              bool manageTex, bool mirror) {
    Set(Decide(adapter.ChooseTextureFormat(true), adapter.ChooseTextureFormat(false), noEx, manageTex, mirror,
               caps.squareOnly));
}

TextureFormatRule TextureFormatRule::Current() {
    // Set once at start-up; a copy under the lock is safe from any thread.
    std::lock_guard lock(ruleLock);
    return current;
}

void TextureFormatRule::Set(const TextureFormatRule& rule) {
    std::lock_guard lock(ruleLock);
    current = rule;
}

} // namespace banneret
