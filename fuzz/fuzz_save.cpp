// A save file loaded into a running game. A file that does not load leaves the running game exactly
// as it was; a file that loads leaves the game within its ranges (money, item counts, terminated
// text fields, finite numbers, known tactics), and saving what was loaded and loading that again
// gives the same bytes once more.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/BinaryFile.h"
#include "game/GameVariables.h"
#include "game/SaveFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace banneret::fuzz::save {

namespace {

int32_t PersonId(std::string_view name) {
    static const std::map<std::string, int32_t, std::less<>> ids{{"Aldric", 1}, {"Aldous", 2}, {"Hedda", 3}};
    auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

// The running game a file is loaded into.
void FillRunning(GameVariables& v) {
    v.SetStage("running");
    v.Roster().AddMoney(42);
    v.Scripts().Apply("mine", "", "x");
    v.Roster().SetItemCount(7, 3);
    Pason p = EmptyPason();
    p.SetName("Hedda");
    v.Roster().Members()[3] = p;
    v.Roster().HiddenMembers()[3] = p;
    v.Roster().Stock().Append("Hedda", 1, 1);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a load replaces, as bytes: the saved form itself, plus what the file does not carry.
std::string State(const GameVariables& v, const std::string& path) {
    FUZZ_CHECK(Succeeded(SaveFile::Save(v, path)), path);
    return Slurp(path) + '|' + v.Stage() + '|' + std::to_string(v.Scripts().Temporaries().size());
}

bool Terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

void CheckRanges(const GameVariables& v) {
    FUZZ_CHECK(v.Roster().Money() >= 0 && v.Roster().Money() <= RosterState::MaxMoney,
               std::to_string(v.Roster().Money()));
    FUZZ_CHECK(std::isfinite(v.BattleTime()), "battle time");
    FUZZ_CHECK(v.Persistent().position[15] == 0, "position longer than 15 bytes");
    for (const auto& [id, count] : v.Roster().Inventory())
        FUZZ_CHECK(count >= 1 && count <= RosterState::MaxItemCount, std::to_string(count));
    auto checkParty = [](const Paty& party) {
        FUZZ_CHECK(party.tactics >= 0 && party.tactics <= SaveFile::MaxTactics,
                   std::to_string(party.tactics));
        FUZZ_CHECK(party.escape >= 0 && party.escape <= 100, std::to_string(party.escape));
        FUZZ_CHECK(party.Count() == static_cast<int32_t>(party.members.size()), "a gap in a party");
        for (const PatyMember& m : party.members)
            FUZZ_CHECK(Terminated(m.name, sizeof m.name) && std::isfinite(m.x) && std::isfinite(m.y),
                       "member");
    };
    checkParty(v.Roster().Stock());
    for (const Paty& party : v.Roster().Parties())
        checkParty(party);
    for (const auto* persons : {&v.Roster().Members(), &v.Roster().HiddenMembers()}) {
        for (const auto& [id, p] : *persons) {
            FUZZ_CHECK(id == PersonId(p.Name()), p.Name());
            FUZZ_CHECK(Terminated(p.name, sizeof p.name) && Terminated(p.job, sizeof p.job), "person");
            for (const PasonSkill& s : p.skills)
                FUZZ_CHECK(Terminated(s.name, sizeof s.name), "skill");
            FUZZ_CHECK(std::isfinite(p.param.hp) && std::isfinite(p.power.mov), "parameters");
        }
    }
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = WriteScratchFile("File00.Dat", data, size);
    const std::string probe = ScratchDir() + "/probe.Dat";

    GameVariables running;
    FillRunning(running);
    const std::string before = State(running, probe);
    const Result hr = SaveFile::Load(running, path, PersonId);
    if (Failed(hr)) {
        FUZZ_CHECK(State(running, probe) == before, "a bad file changed the running game");
        return 0;
    }
    CheckRanges(running);

    // Saved and loaded again into the same starting game: the same game.
    const std::string copy = ScratchDir() + "/File01.Dat";
    FUZZ_CHECK(Succeeded(SaveFile::Save(running, copy)), copy);
    GameVariables again;
    FillRunning(again);
    // A stage that is empty up to its first zero byte replaces the stage but is saved as none.
    again.SetStage(running.Stage());
    FUZZ_CHECK(Succeeded(SaveFile::Load(again, copy, PersonId)), "the saved copy does not load");
    FUZZ_CHECK(State(again, probe) == State(running, probe), "the saved copy loads differently");
    return 0;
}

} // namespace banneret::fuzz::save
