#include "game/GameVariables.h"

#include <cstring>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

namespace {

bool WriteBit(uint8_t* bytes, int32_t n, bool on) {
    if (n < 0 || n / 8 >= GameVariables::FlagBytes)
        return false;
    uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    if (on)
        bytes[n / 8] |= mask;
    else
        bytes[n / 8] &= static_cast<uint8_t>(~mask);
    return true;
}

bool ReadBit(const uint8_t* bytes, int32_t n) {
    if (n < 0 || n / 8 >= GameVariables::FlagBytes)
        return false;
    return (bytes[n / 8] >> (n % 8)) & 1u;
}

} // namespace

GameVariables::GameVariables() = default;

void GameVariables::LoadGlobalFlags(const std::string& path) {
    XmlNode root;
    if (Failed(root.Load(path)))
        return;
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Flg")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode flg = list.Item(i);
        int32_t no = flg.GetAttrInt("no");
        std::string name = flg.GetAttrString("name");
        if (no != 0 && !name.empty())
            globalNumbers.emplace(std::move(name), no); // the first entry for a name wins
    }
}

bool GameVariables::SetFlag(std::string_view name, bool on) {
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0)
        return WriteBit(globalFlags, g->second, on);
    std::lock_guard guard(lock);
    auto l = localNumbers.find(name);
    if (l == localNumbers.end())
        l = localNumbers.emplace(std::string(name), nextLocal++).first;
    return WriteBit(localFlags, l->second, on);
}

bool GameVariables::TestFlag(std::string_view name) const {
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0)
        return ReadBit(globalFlags, g->second);
    std::lock_guard guard(lock);
    auto l = localNumbers.find(name);
    return l != localNumbers.end() && ReadBit(localFlags, l->second);
}

bool GameVariables::TestFlags(std::string_view list, bool on) const {
    if (list.empty())
        return true;
    size_t start = 0;
    while (true) {
        size_t end = list.find('/', start);
        std::string_view name = list.substr(start, end == std::string_view::npos ? end : end - start);
        if (TestFlag(name) != on)
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

void GameVariables::ClearLocalFlags() { std::memset(localFlags, 0, sizeof localFlags); }

void GameVariables::Clear() {
    std::memset(globalFlags, 0, sizeof globalFlags);
    std::memset(localFlags, 0, sizeof localFlags);
}

} // namespace banneret
