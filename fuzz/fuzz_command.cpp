// Command strings come from event files, command-window items and windows: any text splits into
// tokens that join back to it, and runs against a store of game variables alone (no windows, devices
// or application: every verb that needs one reports false) without breaking the store's promises.
// Each line of the input is one command string, run in order on one store, so that "param" can feed
// the "=" references of later lines.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "event/CommandString.h"
#include "event/EventContext.h"
#include "game/GameVariables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace banneret::fuzz::command {

namespace {

constexpr size_t kMaxLines = 64;

void CheckSplit(std::string_view text) {
    const std::vector<std::string> tokens = SplitCommandString(text);
    if (text.empty()) {
        FUZZ_CHECK(tokens.empty(), "an empty text has no tokens");
        return;
    }
    FUZZ_CHECK(tokens.size() == static_cast<size_t>(std::count(text.begin(), text.end(), '/')) + 1,
               std::to_string(tokens.size()));
    std::string joined;
    for (size_t i = 0; i < tokens.size(); ++i) {
        FUZZ_CHECK(tokens[i].find('/') == std::string::npos, "a token holds no separator");
        joined += (i ? "/" : "") + tokens[i];
    }
    FUZZ_CHECK(joined == text, "the tokens join back to the text");
}

// A small roster to act on: two persons in party 0, one hidden, a few items.
void Populate(GameVariables& vars) {
    const char* names[] = {"Ann", "Bert", "Cara"};
    for (int32_t id = 1; id <= 3; ++id) {
        Pason p = EmptyPason();
        p.SetName(names[id - 1]);
        p.kill = id;
        if (id == 3)
            vars.Roster().HiddenMembers()[id] = p;
        else
            vars.Roster().Members()[id] = p;
    }
    Paty party;
    party.Append("Ann", 0, 0);
    party.Append("Bert", -0.5f, -1);
    vars.Roster().Parties().push_back(party);
    vars.Roster().SetItemCount(1, 5);
    vars.Roster().SetItemCount(2, 99);
}

void CheckStore(const GameVariables& vars) {
    FUZZ_CHECK(vars.Roster().Money() >= 0 && vars.Roster().Money() <= RosterState::MaxMoney,
               std::to_string(vars.Roster().Money()));
    for (const auto& [id, count] : vars.Roster().Inventory())
        FUZZ_CHECK(count >= 1 && count <= RosterState::MaxItemCount, std::to_string(count));
    FUZZ_CHECK(vars.Roster().MaxMember() >= 1 && vars.Roster().MaxPaty() >= 1,
               "settings below 1 are refused");
    for (const auto& [id, person] : vars.Roster().HiddenMembers())
        FUZZ_CHECK(vars.Roster().Members().count(id) == 0, "a person is owned or hidden, not both");
    // Every person in a party or the stock is owned; no party is left empty.
    Pason p;
    for (const Paty& party : vars.Roster().Parties()) {
        FUZZ_CHECK(party.Count() > 0, "an empty party is deleted");
        for (int32_t i = 0; i < party.Count(); ++i)
            FUZZ_CHECK(vars.Roster().Person(party.members[static_cast<size_t>(i)].Name(), p),
                       "a party member is owned");
    }
    for (int32_t i = 0; i < vars.Roster().Stock().Count(); ++i)
        FUZZ_CHECK(vars.Roster().Person(vars.Roster().Stock().members[static_cast<size_t>(i)].Name(), p),
                   "a stock member is owned");
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string_view input = AsText(data, size);
    CheckSplit(input);

    GameVariables vars;
    Populate(vars);
    EventContext context;
    context.variables = &vars;
    size_t start = 0;
    for (size_t line = 0; line < kMaxLines && start <= input.size(); ++line) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view text = input.substr(start, end - start);
        CheckSplit(text);
        RunCommandString(text, context);
        CheckStore(vars);
        start = end + 1;
    }
    return 0;
}

} // namespace banneret::fuzz::command
