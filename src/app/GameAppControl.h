#pragma once
// The application's operations as the event commands and command strings see them: the mode, the
// restart, the next message, and the caches the "Cache" command preloads and clears.
#include <cstdint>
#include <string>

#include "event/EventContext.h"

namespace banneret {

class GameApp;

class GameAppControl final : public AppControl {
public:
    explicit GameAppControl(GameApp& app) : app(app) {}

    int32_t Mode() const override;
    bool SetMode(int32_t mode) override;
    bool ResetToTitle() override;
    bool PostNextMessage() override;
    bool NoCache() const override;
    // "vram": managed textures leave the device; "bgm": the music file cache; "tex": the face
    // pictures, the plane file cache and the texture cache; "wave": the sound effect cache; "xml": the
    // document cache; "all": the windows' device notification, the music cache, the device discard,
    // then the database's caches and the sound effect cache. Any other word clears nothing.
    void ClearCache(const std::string& word) override;
    void PreloadTexture(const std::string& path) override;
    // No battle units exist yet: no message has a speaker.
    Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) override;

private:
    void ClearTextureCaches();

    GameApp& app;
};

} // namespace banneret
