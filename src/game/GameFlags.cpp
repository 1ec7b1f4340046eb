/*
 * Keeps named bits in two 256-byte arrays. Global names get fixed numbers from the data file,
 * while local names are numbered in order of first SetFlag. Every lookup tries the global table
 * first and falls back to the local numbering under the mutex. Successful writes and local clears
 * bump the shared ChangeCounter; SetGlobalBits and ClearBits leave counting to the store's owner.
 */
#include "game/GameFlags.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/Paths.h"
#include "core/SlashList.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/ChangeCounter.h"
#include "game/DefinitionReader.h"

namespace banneret {

namespace {

bool WriteBit(uint8_t* bytes, int32_t n, bool on) {
    // n / 8 against FlagBytes limits n to 0..2047. For n = 13 the byte is 1 and the mask is 1 <<
    // 5.
    if (n < 0 || n / 8 >= GameFlags::FlagBytes)
        return false;
    uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    if (on)
        bytes[n / 8] |= mask;
    else
        bytes[n / 8] &= static_cast<uint8_t>(~mask);
    return true;
}

bool ReadBit(const uint8_t* bytes, int32_t n) {
    if (n < 0 || n / 8 >= GameFlags::FlagBytes)
        return false;
    return (bytes[n / 8] >> (n % 8)) & 1u;
}

} // namespace

Result GameFlags::LoadGlobalFlags(const std::string& path) {
    XmlNode root;
    if (Result r = LoadDataFile(path, root, false); Failed(r))
        return FileExists(path) ? r : S_FALSE; // a broken file is reported; a missing one leaves all local
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Flg")))
        return S_OK;
    // Records which name first claimed each number, only to report later names sharing it.
    std::map<int32_t, std::string> numbered; // number -> the first name given it
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode flg = list.Item(i);
        int32_t no = 0;
        DefinitionReader::ReadInt(flg, "no", no);
        std::string name = flg.GetAttrString("name");
        if (no == 0 || name.empty()) {
            DefinitionReader::Report(flg, "a Flg needs a \"name\" and a \"no\" other than 0");
            continue;
        }
        // Negative numbers land here too, since only 0 was rejected above; such names are numbered
        // locally on first use.
        if (no < 1 || no >= FlagBytes * 8) {
            // Such a bit does not exist: the flag stays local (it works, but is not saved).
            DefinitionReader::Report(flg, "flag \"" + name + "\" has number " + std::to_string(no) +
                                              ", outside 1.." + std::to_string(FlagBytes * 8 - 1) +
                                              "; it stays local");
            continue;
        }
        // The check runs against entries already taken from this file and from any earlier load,
        // because globalNumbers is never cleared.
        if (globalNumbers.count(name)) {
            DefinitionReader::Report(flg, "flag \"" + name + "\" is numbered again; the first number wins");
            continue;
        }
        // A shared number is reported but still entered, so both names then read and write the
        // same global bit.
        if (auto other = numbered.find(no); other != numbered.end())
            DefinitionReader::Report(flg, "flag \"" + name + "\" shares number " + std::to_string(no) +
                                              " with \"" + other->second + "\"");
        else
            numbered.emplace(no, name);
        globalNumbers.emplace(std::move(name), no);
    }
    return S_OK;
}

bool GameFlags::SetFlag(std::string_view name, bool on) {
    bool done;
    // The g->second > 0 test routes names with no valid global number to the local path.
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0) {
        done = WriteBit(globalBits, g->second, on);
    } else {
        std::lock_guard guard(lock);
        auto l = localNumbers.find(name);
        if (l == localNumbers.end())
            l = localNumbers.emplace(std::string(name), nextLocal++).first;
        done = WriteBit(localBits, l->second, on);
    }
    // Only a write that hit a real bit is counted; a failed one changes nothing.
    if (done)
        changes.Count();
    return done;
}

bool GameFlags::TestFlag(std::string_view name) const {
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0)
        return ReadBit(globalBits, g->second);
    std::lock_guard guard(lock);
    // find rather than emplace, so reading never numbers a new local name.
    auto l = localNumbers.find(name);
    return l != localNumbers.end() && ReadBit(localBits, l->second);
}

bool GameFlags::TestFlags(std::string_view list, bool on) const {
    if (list.empty())
        return true;
    // One mismatch is enough for false; an empty piece is tested as the flag named "".
    for (std::string_view name : SplitSlash(list))
        if (TestFlag(name) != on)
            return false;
    return true;
}

void GameFlags::ClearLocalFlags() {
    // Only the bits are cleared; local numbering is kept, so a name keeps its bit across mode
    // changes.
    std::memset(localBits, 0, sizeof localBits);
    changes.Count();
}

std::vector<std::string> GameFlags::SetFlagNames() const {
    std::vector<std::string> names;
    for (const auto& [name, n] : globalNumbers)
        if (n > 0 && ReadBit(globalBits, n))
            names.push_back(name);
    {
        std::lock_guard guard(lock);
        for (const auto& [name, n] : localNumbers) {
            auto g = globalNumbers.find(name);
            // A name found in both tables is listed only under its global bit, so it does not
            // appear twice.
            if ((g == globalNumbers.end() || g->second <= 0) && ReadBit(localBits, n))
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void GameFlags::SetGlobalBits(const uint8_t (&bits)[FlagBytes]) {
    std::memcpy(globalBits, bits, sizeof globalBits);
}

void GameFlags::ClearBits() {
    std::memset(globalBits, 0, sizeof globalBits);
    std::memset(localBits, 0, sizeof localBits);
}

} // namespace banneret
