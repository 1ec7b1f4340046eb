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

bool GameAppControl::PostNextMessage() {
    return app.PostNextMessage();
}

bool GameAppControl::NoCache() const {
    return app.Config().noCache;
}

void GameAppControl::ClearTextureCaches() {
    GameDatabase& database = app.Database();
    database.Models().Clear();
    database.Charas().Clear();
    database.Faces().Clear();
    database.PlaneFiles().Clear();
    database.Textures().Clear();
}

void GameAppControl::ClearCache(const std::string& word) {
    GameDatabase& database = app.Database();
    if (word == "vram") {
        app.Graphics().DiscardManaged();
    } else if (word == "bgm") {
        app.Music().ClearCache();
    } else if (word == "tex") {
        ClearTextureCaches();
    } else if (word == "wave") {
        app.Sounds().Cache().Clear();
    } else if (word == "xml") {
        database.Documents().Clear();
    } else if (word == "all") {
        app.Windows().DeviceLost(&app.Graphics());
        app.Music().ClearCache();
        app.Graphics().DiscardManaged();
        // The database's caches in their order.
        database.Models().Clear();
        database.Charas().Clear();
        database.Faces().Clear();
        database.Documents().Clear();
        database.PlaneFiles().Clear();
        database.Textures().Clear();
        app.Sounds().Cache().Clear();
    }
}

void GameAppControl::PreloadTexture(const std::string& path) {
    if (!path.empty())
        app.Database().Textures().Request(path);
}

Ref<Speaker> GameAppControl::FindSpeaker(const std::string& name, int32_t id, bool hasId) {
    (void)name;
    (void)id;
    (void)hasId;
    return {};
}

} // namespace banneret
