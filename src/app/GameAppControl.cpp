/*
 * Each AppControl operation is forwarded to the one GameApp given at construction. The mode,
 * restart, quit, settings and next message go to the application, the caches to its database, and
 * the speakers to its battle field.
 */
#include "app/GameAppControl.h"

#include "app/GameApp.h"
#include "ui/Speaker.h"

namespace banneret {

int32_t GameAppControl::Mode() const {
    return app.Mode();
}

bool GameAppControl::SetMode(int32_t mode) {
    return app.SetMode(mode);
}

bool GameAppControl::ResetToTitle() {
    return app.ResetToTitle();
}

// The flag only ends the main loop after its current pass, so the call always reports success.
bool GameAppControl::Quit() {
    app.Quit();
    return true;
}

bool GameAppControl::ChangeSetting(const std::string& name, const std::string& value) {
    return app.ChangeSetting(name, value);
}

bool GameAppControl::PostNextMessage() {
    return app.PostNextMessage();
}

bool GameAppControl::NoCache() const {
    return app.Config().noCache;
}

// The result of ClearCaches is dropped, so an unknown word silently clears nothing.
void GameAppControl::ClearCache(const std::string& word) {
    app.Database().ClearCaches(word);
}

// An empty path requests nothing from the texture cache.
void GameAppControl::PreloadTexture(const std::string& path) {
    if (!path.empty())
        app.Database().Textures().Request(path);
}

Ref<Speaker> GameAppControl::FindSpeaker(const std::string& name, int32_t id, bool hasId) {
    return app.Battle().FindSpeaker(name, id, hasId);
}

Ref<Speaker> GameAppControl::FollowSpeaker(const std::string& name, int32_t id, bool hasId) {
    return app.Battle().Follow(name, id, hasId);
}

void GameAppControl::StopFollowing() {
    app.Battle().StopFollowing();
}

} // namespace banneret
