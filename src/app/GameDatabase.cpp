#include "app/GameDatabase.h"

#include <vector>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

Result SystemMessages::Load(const std::string& path) {
    table.clear();
    XmlNode root;
    Result r = root.Load(path);
    if (Failed(r))
        return r;
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Msg")))
        return S_OK;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode msg = list.Item(i);
        std::string name = msg.GetAttrString("name");
        std::string text = msg.GetAttrString("str");
        if (name.empty() || text.empty())
            continue;
        table[std::move(name)] = std::move(text);
    }
    return S_OK;
}

bool GameDatabase::ClearCaches(std::string_view word) {
    using S = ClearStep;
    struct Word {
        std::string_view word;
        std::vector<ClearStep> steps;
    };
    static const Word words[] = {
        {"vram", {S::DeviceResources}},
        {"bgm", {S::Music}},
        {"tex", {S::Models, S::Charas, S::Faces, S::PlaneFiles, S::Textures}},
        {"wave", {S::Waves}},
        {"xml", {S::Documents}},
        {"all",
         {S::WindowReset, S::Music, S::DeviceResources, S::Faces, S::Models, S::Documents, S::Charas,
          S::PlaneFiles, S::Textures, S::Waves}},
    };
    const Word* found = nullptr;
    for (const Word& w : words)
        if (w.word == word)
            found = &w;
    if (!found)
        return false;
    for (ClearStep step : found->steps) {
        switch (step) {
        case S::Faces:
            faces.Clear();
            break;
        case S::Models:
            models.Clear();
            break;
        case S::Documents:
            documents.Clear();
            break;
        case S::Charas:
            charas.Clear();
            break;
        case S::PlaneFiles:
            planeFiles.Clear();
            break;
        case S::Textures:
            textures.Clear();
            break;
        default:
            if (const auto& clear = clearSteps[static_cast<size_t>(step)])
                clear();
            break;
        }
    }
    return true;
}

void GameDatabase::SetClearStep(ClearStep step, std::function<void()> clear) {
    if (step < ClearStep::Count)
        clearSteps[static_cast<size_t>(step)] = std::move(clear);
}

std::string SystemMessages::Find(std::string_view name) const {
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

} // namespace banneret
