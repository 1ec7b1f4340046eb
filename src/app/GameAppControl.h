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
    bool Quit() override;
    bool ChangeSetting(const std::string& name, const std::string& value) override;
    bool PostNextMessage() override;
    bool NoCache() const override;
    // The caches of a "clear" word, as GameDatabase::ClearCaches lists them.
    void ClearCache(const std::string& word) override;
    void PreloadTexture(const std::string& path) override;
    // The battle's unit (none outside a battle).
    Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) override;
    // The battle's camera follows the unit.
    Ref<Speaker> FollowSpeaker(const std::string& name, int32_t id, bool hasId) override;
    void StopFollowing() override;

private:
    GameApp& app;
};

} // namespace banneret
