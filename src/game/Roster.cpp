/*
 * Carries out the roster rules on a GameVariables reference, holding the person rules by value and
 * the item catalogue and shop by reference. Placement checks room and locks, adds a party on
 * demand and lets the target party reassign slots from weapon reach. Hiring pays first, then takes
 * the person on without placing it; Recruit only builds a candidate.
 */
#include "game/Roster.h"

#include <cstdio>
#include <set>
#include <vector>

#include "core/Random.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/PasonRegistry.h"
#include "game/Shop.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

// Splits on '/' and drops empty pieces, so "a//b/" gives {"a", "b"} and "" gives none; start = end
// + 1 past the last piece ends the loop.
std::vector<std::string> SplitJobs(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

// A weapon key of 0 means no weapon; otherwise the reach comes from the catalogue entry for the id
// inside the key.
float Roster::WeaponLen(const Pason& person) const {
    return person.wep == 0 ? 0.0f : items.ById(ItemKeyId(person.wep)).len;
}

bool Roster::AddToParty(const Pason& person, int32_t index, int32_t position) {
    std::string name = person.Name();
    if (index == GameVariables::StockIndex) {
        Paty& stock = vars.Stock();
        if (stock.IsFull(vars.MaxMember())) {
            ShowSystemMessage("memberover");
            return false;
        }
        if (!stock.Add(name, WeaponLen(person), position, vars.MaxMember()))
            return false;
        vars.CountChange();
        return true;
    }
    // The bound is MaxPaty, not the party count, so an index past the last party appends one and
    // takes the new last index: with 2 parties and index 5, the person goes to party 2.
    if (index < 0 || index >= vars.MaxPaty() || name.empty())
        return false;
    int32_t old = vars.PartyOf(name);
    if (old >= 0 && old != index && vars.IsLocked(name)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    std::vector<Paty>& parties = vars.Parties();
    bool appended = false;
    if (index >= static_cast<int32_t>(parties.size())) {
        parties.emplace_back();
        index = static_cast<int32_t>(parties.size()) - 1;
        appended = true;
    }
    Paty& target = parties[static_cast<size_t>(index)];
    // A person already in the target only changes place, so only newcomers need room; a party just
    // appended is dropped again, so the list stays as it was.
    if (old != index && target.IsFull(vars.MaxMember())) {
        if (appended)
            parties.pop_back();
        ShowSystemMessage("memberover");
        return false;
    }
    target.Add(name, WeaponLen(person), position, vars.MaxMember());
    // Duplicated grid slots are reassigned after placing; a member that vars.Person does not find
    // counts as reach 0.
    target.ResolveSlots([this](const std::string& member) {
        Pason p;
        return vars.Person(member, p) ? WeaponLen(p) : 0.0f;
    });
    // The old party loses the person only after the new one has it, forced past the lock.
    if (old >= 0 && old != index)
        vars.RemoveFromParty(name, old, true);
    vars.CountChange();
    return true;
}

bool Roster::AddPerson(const Pason& person, bool place) {
    int32_t id = rules.pasons.IdOf(person.Name());
    if (id < 1 || vars.Members().count(id))
        return false;
    vars.Members()[id] = person;
    // The stock and the first party with room are both tried; a refusal there leaves the person
    // taken on, and the call still answers true.
    if (place) {
        AddToParty(person, GameVariables::StockIndex, -1);
        int32_t party = vars.FirstPartyWithRoom();
        if (party >= 0)
            AddToParty(person, party, -1);
    }
    vars.CountChange();
    return true;
}

bool Roster::Discharge(int32_t personId, bool force) {
    // Only owned ids are tested for main; an unknown id returns false at the find, without a
    // message.
    if (vars.Members().count(personId) && rules.pasons.IsMain(personId)) {
        ShowSystemMessage("dontdischage");
        return false;
    }
    auto it = vars.Members().find(personId);
    if (it == vars.Members().end())
        return false;
    std::string name = it->second.Name();
    if (!force && vars.IsLocked(name)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    shop.Refund(it->second, vars, items);
    vars.RemoveFromParty(name, GameVariables::StockIndex, true);
    vars.RemoveFromParty(name, -1, true);
    vars.Members().erase(personId);
    vars.CountChange();
    return true;
}

bool Roster::UseItem(std::string_view personName, uint32_t itemKey) {
    int32_t kind = ItemKeyKind(itemKey);
    int32_t id = ItemKeyId(itemKey);
    // Kinds past ItemKindPower are refused; id 0 skips the inventory and catalogue checks.
    if (kind > ItemKindPower)
        return false;
    Pason person;
    if (!vars.Person(personName, person))
        return false;
    if (id >= 1 && vars.ItemCount(id) <= 0)
        return false;
    const ItemDef& item = items.ById(id);
    if (id != 0) {
        if (!items.Contains(id) || item.kind != kind)
            return false;
        if (!Shop::Compatible(item, person, rules)) {
            ShowSystemMessage("dontequip");
            return false;
        }
    }
    // When ApplyItem declines, only kinds ItemKindWeapon .. ItemKindAccessory equip, picking wep,
    // body or acs through kind - 1.
    if (!PasonEditor(person, rules).ApplyItem(kind, item.ex)) {
        if (kind < ItemKindWeapon || kind > ItemKindAccessory)
            return false;
        uint32_t* slots[] = {&person.wep, &person.body, &person.acs};
        uint32_t& slot = *slots[kind - 1];
        if (slot != 0 && ItemKeyId(slot) != 0)
            vars.AddItem(ItemKeyId(slot), 1);
        slot = id == 0 ? 0 : itemKey;
    }
    PlayGameSound("useitem");
    if (id >= 1)
        vars.TakeItem(id);
    vars.UpdatePerson(person);
    return true;
}

bool Roster::Hire(const Pason& candidate) {
    if (vars.UnassignedCount() >= vars.MaxStock()) {
        ShowSystemMessage("stockover");
        return false;
    }
    int32_t id = rules.pasons.IdOf(candidate.Name());
    if (id < 1 || vars.Members().count(id))
        return false;
    Pason copy = candidate;
    int64_t price = PasonEditor(copy, rules).HirePrice();
    if (!vars.Pay(price)) // shows "poormoney"
        return false;
    PlayGameSound("money");
    return AddPerson(candidate, false);
}

bool Roster::Recruit(Pason& out, int32_t level) const {
    if (level <= 0)
        level = vars.MonsterLevel();
    std::set<int32_t> employable = rules.pasons.Employable();
    std::vector<int32_t> candidates;
    // Candidates are the unowned employable ids, then the unowned, non-employable ids the shop
    // offers whose catalogue name leads back to the same id.
    for (int32_t id : employable)
        if (!vars.Members().count(id))
            candidates.push_back(id);
    for (int32_t id : shop.ForHire())
        if (!vars.Members().count(id) && !employable.count(id) &&
            rules.pasons.IdOf(rules.pasons.ById(id).name) == id)
            candidates.push_back(id);
    if (candidates.empty())
        return false;
    int32_t id =
        candidates.size() == 1 ? candidates[0] : candidates[static_cast<size_t>(Rand()) % candidates.size()];
    const PasonDef& def = rules.pasons.ById(id);
    std::vector<std::string> jobs = SplitJobs(def.job);
    if (jobs.empty())
        jobs = SplitJobs(shop.FallbackJobs());
    // Jobs come from the definition's list, else the shop's fallback list, else "default"; when
    // there are two or more, one is drawn at random.
    std::string job = jobs.empty()       ? std::string("default")
                      : jobs.size() >= 2 ? jobs[static_cast<size_t>(Rand()) % jobs.size()]
                                         : jobs[0];
    Pason p = EmptyPason();
    if (!PasonEditor(p, rules).Create(id, job, level))
        return false;
    // Each empeq item fills the slot of its kind, and a later one replaces an earlier one of the
    // same kind; other kinds are skipped.
    for (int16_t itemId : def.empeq) {
        uint32_t key = items.ItemKeyOf(itemId);
        switch (ItemKeyKind(key)) {
        case ItemKindWeapon:
            p.wep = key;
            break;
        case ItemKindBody:
            p.body = key;
            break;
        case ItemKindAccessory:
            p.acs = key;
            break;
        default:
            std::fprintf(stderr, "person %s: empeq item %d is not equipment; skipped\n", def.name.c_str(),
                         itemId);
            break;
        }
    }
    shop.AutoWeapon(p, items, rules);
    out = p;
    return true;
}

int32_t Roster::AutoBuy(std::string_view personName, int64_t& money, bool commit) {
    Pason person;
    if (!vars.Person(personName, person))
        return 0;
    int32_t bought = shop.AutoBuy(person, money, items, rules);
    if (bought > 0 && commit)
        vars.UpdatePerson(person);
    return bought;
}

int32_t Roster::AutoBuyAll(int64_t& money, bool commit) {
    int32_t total = 0;
    // Positions run in the outer loop, so each party's leader shops before any second member:
    // parties A of 3 and B of 1 go A0, B0, A1, A2.
    for (int32_t p = 0; p < vars.MaxMember(); ++p) {
        for (size_t i = 0; i < vars.Parties().size(); ++i) {
            const Paty& party = vars.Parties()[i];
            if (p < party.Count())
                total += AutoBuy(party.members[static_cast<size_t>(p)].Name(), money, commit);
        }
    }
    return total;
}

} // namespace banneret
