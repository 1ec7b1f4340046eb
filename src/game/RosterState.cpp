/*
 * Keeps the player's roster: money capped at MaxMoney, item counts capped at MaxItemCount, the
 * stock, the list of parties, the owned persons by id and the hidden persons. The rules of play
 * take a RosterCatalogue with the person rules, items and shop, and build on PartyOf, Person,
 * RemoveFromParty and the inventory methods. A party left empty is erased, so later party indices
 * shift down. Changes are counted through CountChange, which RestoreMoney, ClearGame and
 * TakeSavedGame do not call.
 */
#include "game/RosterState.h"

#include <algorithm>
#include <cstdio>

#include "core/Random.h"
#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "game/ChangeCounter.h"
#include "game/DefinitionReader.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/Shop.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

// When ReadInt answers false, `out` is left as it was with no report here; 0 or less is reported
// and the default kept, so maxmember="0" leaves maxMember unchanged.
void ReadPositiveSetting(const XmlNode& section, const char* attr, int32_t& out) {
    int32_t v = 0;
    if (!DefinitionReader::ReadInt(section, attr, v))
        return;
    if (v > 0)
        out = v;
    else
        DefinitionReader::Report(section, std::string("\"") + attr +
                                              "\" of GameData must be greater than 0; "
                                              "the default " +
                                              std::to_string(out) + " stays");
}

// A linear scan of the id-ordered map: end() when no name matches, and the lowest id when names
// repeat.
std::map<int32_t, Pason>::iterator FindByName(std::map<int32_t, Pason>& persons, std::string_view name) {
    auto it = persons.begin();
    while (it != persons.end() && it->second.Name() != name)
        ++it;
    return it;
}

std::vector<std::string> SplitJobs(const std::string& text) {
    std::vector<std::string> parts;
    for (std::string_view job : SplitSlash(text))
        if (!job.empty())
            parts.emplace_back(job);
    return parts;
}

} // namespace

void RosterState::CountChange() {
    changes.Count();
}

// --- Settings ---------------------------------------------------------------------------------------

void RosterState::ReadSettings(const XmlNode& section) {
    std::string label = section.GetAttrString("money");
    if (!label.empty())
        moneyLabel = label;
    ReadPositiveSetting(section, "maxpaty", maxPaty);
    ReadPositiveSetting(section, "maxmember", maxMember);
    ReadPositiveSetting(section, "maxstock", maxStock);
    ReadPositiveSetting(section, "empprice", empPrice);
    // Lock names are only added here, so reading settings again adds to the earlier list.
    const std::string lockList = section.GetAttrString("lock");
    for (std::string_view name : SplitSlash(lockList))
        if (!name.empty())
            locked.insert(std::string(name));
    CountChange();
}

// A lowered limit does not trim parties that already hold more members.
bool RosterState::SetMaxMember(int32_t n) {
    if (n < 1)
        return false;
    maxMember = n;
    CountChange();
    return true;
}

bool RosterState::SetMaxPaty(int32_t n) {
    if (n < 1)
        return false;
    maxPaty = n;
    CountChange();
    return true;
}

// --- Money ------------------------------------------------------------------------------------------

int32_t RosterState::AddMoney(int64_t delta) {
    // The delta is clamped to ±2×MaxMoney first so the int64 sum cannot overflow, then the sum to
    // 0 .. MaxMoney: if MaxMoney were 999 and money 900, +500 gives 999 and −2000 gives 0.
    int64_t sum = static_cast<int64_t>(money) +
                  std::clamp<int64_t>(delta, -int64_t{MaxMoney} * 2, int64_t{MaxMoney} * 2);
    money = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, MaxMoney));
    CountChange();
    return money;
}

bool RosterState::Pay(int64_t amount) {
    // Checked before subtracting, so a price above the balance is refused instead of clamped to 0.
    if (money < amount) {
        ShowSystemMessage("poormoney");
        return false;
    }
    AddMoney(-amount);
    return true;
}

void RosterState::RestoreMoney(int32_t value) {
    money = std::clamp(value, 0, MaxMoney);
}

// --- Inventory --------------------------------------------------------------------------------------

int32_t RosterState::ItemCount(int32_t itemId) const {
    auto it = inventory.find(itemId);
    return it == inventory.end() ? 0 : it->second;
}

void RosterState::SetItemCount(int32_t itemId, int32_t count) {
    // A count below 1 removes the entry, so no zero counts are stored; higher counts are capped at
    // MaxItemCount.
    if (count < 1)
        inventory.erase(itemId);
    else
        inventory[itemId] = std::min(count, MaxItemCount);
    CountChange();
}

int32_t RosterState::ItemRoom(int32_t itemId) const {
    // Id 0 has no room, so AddItem never stores it.
    if (itemId == 0)
        return 0;
    return std::max(0, MaxItemCount - ItemCount(itemId));
}

int32_t RosterState::AddItem(int32_t itemId, int64_t count) {
    // Clamped to 0 .. room, so a negative count adds nothing: with room 3, a count of 10 adds 3
    // and returns 3.
    int32_t added = static_cast<int32_t>(std::clamp<int64_t>(count, 0, ItemRoom(itemId)));
    if (added == 0)
        return 0;
    inventory[itemId] = ItemCount(itemId) + added;
    CountChange();
    return added;
}

bool RosterState::TakeItem(int32_t itemId) {
    auto it = inventory.find(itemId);
    if (it == inventory.end() || it->second < 1)
        return false;
    if (--it->second < 1)
        inventory.erase(it);
    CountChange();
    return true;
}

// --- Persons and parties ----------------------------------------------------------------------------

bool RosterState::PartyAt(int32_t index, Paty& out) const {
    if (index == StockIndex) {
        out = stock;
        return true;
    }
    if (index < 0 || index >= static_cast<int32_t>(parties.size()))
        return false;
    out = parties[static_cast<size_t>(index)];
    return true;
}

bool RosterState::SetPartyAt(int32_t index, const Paty& party) {
    if (index == StockIndex)
        stock = party;
    else if (index >= 0 && index < static_cast<int32_t>(parties.size()))
        parties[static_cast<size_t>(index)] = party;
    else
        return false;
    CountChange();
    return true;
}

// Only the parties are searched, so a person who is only in the stock answers -1.
int32_t RosterState::PartyOf(std::string_view personName) const {
    for (size_t i = 0; i < parties.size(); ++i)
        if (parties[i].IndexOf(personName) >= 0)
            return static_cast<int32_t>(i);
    return -1;
}

bool RosterState::Person(std::string_view personName, Pason& out) const {
    if (personName.empty())
        return false;
    for (const auto& [id, p] : members)
        if (p.Name() == personName) {
            out = p;
            return true;
        }
    return false;
}

bool RosterState::LeaderOrSelf(std::string_view personName, Pason& out) const {
    int32_t index = PartyOf(personName);
    // The leader is member 0 of the person's party, used only when Person finds it; otherwise the
    // person itself is looked up.
    if (index >= 0 && Person(parties[static_cast<size_t>(index)].members[0].Name(), out))
        return true;
    return Person(personName, out);
}

int32_t RosterState::UnassignedCount() const {
    int32_t n = 0;
    // A person who is only in the stock counts as unassigned, since PartyOf does not look at the
    // stock.
    for (const auto& [id, p] : members)
        if (PartyOf(p.Name()) < 0)
            ++n;
    return n;
}

bool RosterState::UpdatePerson(const Pason& person) {
    std::string name = person.Name();
    for (auto& [id, p] : members)
        if (!name.empty() && p.Name() == name) {
            p = person;
            CountChange();
            return true;
        }
    return false;
}

bool RosterState::RemoveFromParty(std::string_view personName, int32_t index, bool force) {
    if (!force && IsLocked(personName)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    if (index == StockIndex) {
        if (!stock.Remove(personName))
            return false;
        CountChange();
        return true;
    }
    if (index < 0)
        index = PartyOf(personName);
    if (index < 0 || index >= static_cast<int32_t>(parties.size()))
        return false;
    Paty& party = parties[static_cast<size_t>(index)];
    if (!party.Remove(personName))
        return false;
    // An emptied party is erased, so later party indices move down by one; the stock stays even
    // when empty.
    if (party.Count() == 0)
        parties.erase(parties.begin() + index);
    CountChange();
    return true;
}

bool RosterState::RemoveEverywhere(std::string_view personName, bool force) {
    // The parties are searched only when the stock removal fails.
    return RemoveFromParty(personName, StockIndex, force) || RemoveFromParty(personName, -1, force);
}

int32_t RosterState::FirstPartyWithRoom() const {
    for (size_t i = 0; i < parties.size(); ++i)
        if (parties[i].HasRoom(maxMember))
            return static_cast<int32_t>(i);
    int32_t next = static_cast<int32_t>(parties.size());
    return next < maxPaty ? next : -1;
}

void RosterState::LeaveParties(std::string_view personName) {
    // Both removals are tried whatever the first one answered, forced past any lock.
    RemoveFromParty(personName, StockIndex, true);
    RemoveFromParty(personName, -1, true);
}

// The person leaves the stock and parties, and its record moves to hiddenMembers under the same
// id, overwriting a hidden record with that id.
bool RosterState::HideMember(std::string_view personName) {
    auto it = personName.empty() ? members.end() : FindByName(members, personName);
    if (it == members.end())
        return false;
    LeaveParties(personName);
    hiddenMembers[it->first] = it->second;
    members.erase(it);
    CountChange();
    return true;
}

// The record returns to members but to no party; refused when the id is owned again.
bool RosterState::ReviewMember(std::string_view personName) {
    auto it = personName.empty() ? hiddenMembers.end() : FindByName(hiddenMembers, personName);
    if (it == hiddenMembers.end() || members.count(it->first))
        return false;
    members[it->first] = it->second;
    hiddenMembers.erase(it);
    CountChange();
    return true;
}

bool RosterState::DeleteMember(std::string_view personName) {
    auto it = personName.empty() ? members.end() : FindByName(members, personName);
    if (it == members.end())
        return false;
    LeaveParties(personName);
    members.erase(it);
    CountChange();
    return true;
}

// --- Rules of play with the catalogues --------------------------------------------------------------

float RosterState::WeaponLen(const Pason& person, const ItemRegistry& items) {
    return person.wep == 0 ? 0.0f : items.ById(ItemKeyId(person.wep)).len;
}

bool RosterState::AddToParty(const Pason& person, int32_t index, int32_t position,
                             const RosterCatalogue& catalogue) {
    std::string name = person.Name();
    if (index == StockIndex) {
        if (stock.IsFull(maxMember)) {
            ShowSystemMessage("memberover");
            return false;
        }
        if (!stock.Add(name, WeaponLen(person, catalogue.items), position, maxMember))
            return false;
        CountChange();
        return true;
    }
    // The bound is maxPaty, not the party count: with 2 parties and maxPaty 4, index 3 appends one
    // party and the person goes to index 2.
    if (index < 0 || index >= maxPaty || name.empty())
        return false;
    int32_t old = PartyOf(name);
    // A locked person may change place within its own party but not leave it.
    if (old >= 0 && old != index && IsLocked(name)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    bool appended = false;
    if (index >= static_cast<int32_t>(parties.size())) {
        parties.emplace_back();
        index = static_cast<int32_t>(parties.size()) - 1;
        appended = true;
    }
    Paty& target = parties[static_cast<size_t>(index)];
    // Only a newcomer needs room; a party just appended is dropped again, so the refusal leaves
    // the list unchanged.
    if (old != index && target.IsFull(maxMember)) {
        if (appended)
            parties.pop_back();
        ShowSystemMessage("memberover");
        return false;
    }
    target.Add(name, WeaponLen(person, catalogue.items), position, maxMember);
    // Slots duplicated by the arrival are reassigned; a member that Person does not find counts as
    // reach 0.
    target.ResolveSlots([this, &catalogue](const std::string& member) {
        Pason p;
        return Person(member, p) ? WeaponLen(p, catalogue.items) : 0.0f;
    });
    // The old party is left only after the new one has the person, forced past the lock.
    if (old >= 0 && old != index)
        RemoveFromParty(name, old, true);
    CountChange();
    return true;
}

bool RosterState::AddPerson(const Pason& person, bool place, const RosterCatalogue& catalogue) {
    // Ids below 1, or ids already owned, are refused without a message.
    int32_t id = catalogue.rules.pasons.IdOf(person.Name());
    if (id < 1 || members.count(id))
        return false;
    members[id] = person;
    if (place) {
        // A full stock is no refusal when a party takes the person: each is tried only with room,
        // and "memberover" shows when neither took the person.
        const bool inStock = !stock.IsFull(maxMember) && AddToParty(person, StockIndex, -1, catalogue);
        // FirstPartyWithRoom may answer the index past the last party, which AddToParty then
        // appends.
        const int32_t party = FirstPartyWithRoom();
        const bool inParty = party >= 0 && AddToParty(person, party, -1, catalogue);
        if (!inStock && !inParty)
            ShowSystemMessage("memberover");
    }
    CountChange();
    return true;
}

bool RosterState::Discharge(int32_t personId, bool force, const RosterCatalogue& catalogue) {
    // Only owned ids are tested for main; an unowned id returns false at the find, without a
    // message.
    if (members.count(personId) && catalogue.rules.pasons.IsMain(personId)) {
        ShowSystemMessage("dontdischage");
        return false;
    }
    auto it = members.find(personId);
    if (it == members.end())
        return false;
    std::string name = it->second.Name();
    if (!force && IsLocked(name)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    // The refund gets this roster and runs while the person is still listed, before it leaves the
    // parties and members.
    catalogue.shop.Refund(it->second, *this, catalogue.items);
    LeaveParties(name);
    members.erase(personId);
    CountChange();
    return true;
}

bool RosterState::UseItem(std::string_view personName, uint32_t itemKey, const RosterCatalogue& catalogue) {
    const ItemRegistry& items = catalogue.items;
    int32_t kind = ItemKeyKind(itemKey);
    int32_t id = ItemKeyId(itemKey);
    // Kinds past ItemKindPower are refused; id 0 skips the inventory and catalogue checks and
    // takes nothing.
    if (kind > ItemKindPower)
        return false;
    Pason person;
    if (!Person(personName, person))
        return false;
    if (id >= 1 && ItemCount(id) <= 0)
        return false;
    const ItemDef& item = items.ById(id);
    if (id != 0) {
        if (!items.Contains(id) || item.kind != kind)
            return false;
        if (!Shop::Compatible(item, person, catalogue.rules)) {
            ShowSystemMessage("dontequip");
            return false;
        }
    }
    // When ApplyItem declines, only kinds ItemKindWeapon .. ItemKindAccessory equip, picking wep,
    // body or acs through kind - 1.
    if (!PasonEditor(person, catalogue.rules).ApplyItem(kind, item.ex)) {
        if (kind < ItemKindWeapon || kind > ItemKindAccessory)
            return false;
        uint32_t* slots[] = {&person.wep, &person.body, &person.acs};
        uint32_t& slot = *slots[kind - 1];
        if (slot != 0 && ItemKeyId(slot) != 0)
            AddItem(ItemKeyId(slot), 1);
        slot = id == 0 ? 0 : itemKey;
    }
    PlayGameSound("useitem");
    // Taken only after the use succeeded, so a refusal leaves the inventory whole.
    if (id >= 1)
        TakeItem(id);
    UpdatePerson(person);
    return true;
}

bool RosterState::Hire(const Pason& candidate, const RosterCatalogue& catalogue) {
    // The stock limit is compared with the owned persons in no party, before any price is worked
    // out.
    if (UnassignedCount() >= maxStock) {
        ShowSystemMessage("stockover");
        return false;
    }
    int32_t id = catalogue.rules.pasons.IdOf(candidate.Name());
    if (id < 1 || members.count(id))
        return false;
    Pason copy = candidate;
    // The price is worked out on a copy, so the candidate handed to AddPerson stays as given.
    int64_t price = PasonEditor(copy, catalogue.rules).HirePrice();
    if (!Pay(price)) // shows "poormoney"
        return false;
    PlayGameSound("money");
    return AddPerson(candidate, false, catalogue);
}

bool RosterState::Recruit(Pason& out, int32_t level, const RosterCatalogue& catalogue) const {
    const PasonRules& rules = catalogue.rules;
    // Without variables in the rules, a level of 0 or less becomes 1.
    if (level <= 0)
        level = rules.variables ? rules.variables->MonsterLevel() : 1;
    std::set<int32_t> employable = rules.pasons.Employable();
    std::vector<int32_t> candidates;
    // The candidates are the unowned employable ids, then the unowned, non-employable ids the shop
    // offers whose catalogue name leads back to the same id.
    for (int32_t id : employable)
        if (!members.count(id))
            candidates.push_back(id);
    for (int32_t id : catalogue.shop.ForHire())
        if (!members.count(id) && !employable.count(id) &&
            rules.pasons.IdOf(rules.pasons.ById(id).name) == id)
            candidates.push_back(id);
    if (candidates.empty())
        return false;
    int32_t id =
        candidates.size() == 1 ? candidates[0] : candidates[static_cast<size_t>(Rand()) % candidates.size()];
    const PasonDef& def = rules.pasons.ById(id);
    std::vector<std::string> jobs = SplitJobs(def.job);
    if (jobs.empty())
        jobs = SplitJobs(catalogue.shop.FallbackJobs());
    // Jobs come from the definition's list, else the shop's fallback, else "default"; two or more
    // draw one at random.
    std::string job = jobs.empty()       ? std::string("default")
                      : jobs.size() >= 2 ? jobs[static_cast<size_t>(Rand()) % jobs.size()]
                                         : jobs[0];
    Pason p = EmptyPason();
    if (!PasonEditor(p, rules).Create(id, job, level))
        return false;
    // Each empeq item fills the slot of its kind, and a later one replaces an earlier one of the
    // same kind; other kinds are reported on stderr and skipped.
    for (int16_t itemId : def.empeq) {
        uint32_t key = catalogue.items.ItemKeyOf(itemId);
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
    catalogue.shop.AutoWeapon(p, catalogue.items, rules);
    out = p;
    return true;
}

int32_t RosterState::AutoBuy(std::string_view personName, int64_t& budget, bool commit,
                             const RosterCatalogue& catalogue) {
    Pason person;
    if (!Person(personName, person))
        return 0;
    // An unknown name returns 0 before the shop is asked, leaving the budget as it was; without
    // commit, the record is not updated.
    int32_t bought = catalogue.shop.AutoBuy(person, budget, catalogue.items, catalogue.rules);
    if (bought > 0 && commit)
        UpdatePerson(person);
    return bought;
}

int32_t RosterState::AutoBuyAll(int64_t& budget, bool commit, const RosterCatalogue& catalogue) {
    int32_t total = 0;
    // Positions run in the outer loop, so each party's leader shops before any second member:
    // parties A of 3 and B of 1 go A0, B0, A1, A2.
    for (int32_t p = 0; p < maxMember; ++p) {
        for (size_t i = 0; i < parties.size(); ++i) {
            const Paty& party = parties[i];
            if (p < party.Count())
                total += AutoBuy(party.members[static_cast<size_t>(p)].Name(), budget, commit, catalogue);
        }
    }
    return total;
}

// --- The whole roster -------------------------------------------------------------------------------

void RosterState::ClearGame() {
    // Money, stock, inventory, parties and members are cleared; hidden members, limits, locks and
    // the money label stay.
    money = 0;
    stock = Paty();
    inventory.clear();
    parties.clear();
    members.clear();
}

void RosterState::TakeSavedGame(RosterState& loaded) {
    // Each part is taken over from `loaded`, which is then emptied, its hidden members included.
    money = loaded.money;
    inventory = std::move(loaded.inventory);
    stock = std::move(loaded.stock);
    parties = std::move(loaded.parties);
    members = std::move(loaded.members);
    hiddenMembers = std::move(loaded.hiddenMembers);
    loaded.ClearGame();
    loaded.hiddenMembers.clear();
}

} // namespace banneret
