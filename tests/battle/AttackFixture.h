/*
 * Sets up a battle for attack tests. SetUp points the game root at the fixture and loads the
 * skill, item, job, person and attack registries with stderr captured. It installs one Recorder as
 * both system-message and sound sink, connects the field to those tables and gives it a
 * RecordingEffects layer that logs into Shown, then enters battle 1. TearDown leaves the battle
 * and unhooks the sinks. Make, Put and Stats let each test build persons, place one-unit parties
 * and fix exact parameters.
 */
#pragma once
// A battle over the attack fixture game (tests/fixtures/game/attacks): blades, rods that fire attacks
// of its catalogue, skills and two jobs; the field runs the unit attack controller and an effect
// layer that records what it is asked to show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/UnitAttacks.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/Paty.h"
#include "game/SkillRegistry.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret::test {

// What the effect layer was asked to show, kept so tests can assert on it after the fact.
struct Shown {
    struct Number {
        const BattleUnit* unit;
        int64_t value;
        int32_t type;
    };
    std::vector<Number> numbers;
    std::vector<const BattleUnit*> misses;
    std::vector<std::string> texts;
    int64_t launched = 0;

    // Counts the numbers of one type shown on one unit; the bool of each match adds 0 or 1.
    int32_t NumbersAt(const BattleUnit* unit, int32_t type) const {
        int32_t n = 0;
        for (const Number& x : numbers)
            n += x.unit == unit && x.type == type;
        return n;
    }
};

class RecordingEffects final : public EffectLayer {
public:
    explicit RecordingEffects(Shown& s) : shown(s) {}
    // Launched objects are moved by this layer's flights each time the field updates its effects.
    void Update(BattleField& field) override { flights.Step(field); }
    void Clear() override { flights.Clear(); }
    void StartDeath(BattleUnit& unit, float selfbomb) override {
        (void)unit;
        (void)selfbomb;
    }
    // Every launch is counted before the object joins the flights, so tests compare `launched`
    // before and after a release.
    void Launch(const Ref<AttackObject>& object) override {
        ++shown.launched;
        flights.Add(object);
    }
    // The flag is dropped; only the unit, value and type are recorded.
    void ShowNumber(const BattleUnit& unit, int64_t value, int32_t type, bool flag) override {
        (void)flag;
        shown.numbers.push_back({&unit, value, type});
    }
    void ShowMiss(const BattleUnit& unit) override { shown.misses.push_back(&unit); }
    void ShowText(const BattleUnit& unit, const std::string& text) override {
        (void)unit;
        shown.texts.push_back(text);
    }

private:
    Shown& shown;
    AttackFlights flights;
};

// One object serves as both sinks. Every system message is recorded and answered true.
class Recorder : public SystemMessageSink, public SoundSink {
public:
    bool ShowSystemMessage(const std::string& key) override {
        messages.push_back(key);
        return true;
    }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
};

class AttackGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Set first, so the relative Data/ paths below resolve inside the fixture.
        gameRoot.Set((FixtureDir() / "game" / "attacks").string());
        // The fixture files hold entries the loaders complain about. Their messages are collected
        // in loadErrors for the catalogue test to search.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Succeeded(skills.Load("Data/Skill.xml"))) << XmlNode::LastError();
        ASSERT_TRUE(Succeeded(items.Load("Data/TypeName.xml", "Data/Item.xml")));
        ASSERT_TRUE(Succeeded(jobs.Load("Data/Job.xml")));
        ASSERT_TRUE(Succeeded(pasons.Load("Data/PasonFiles.xml")));
        ASSERT_TRUE(Succeeded(attacks.Load()));
        loadErrors = testing::internal::GetCapturedStderr();
        SetSystemMessageSink(&recorder);
        SetSoundSink(&recorder);
        // PasonRules refers to the registries, settings, variables and items. It lives on the heap
        // so the pointer passed in the tables stays the same.
        rules = std::make_unique<PasonRules>(PasonRules{pasons, jobs, battle, &vars, &items});
        BattleTables t;
        t.rules = rules.get();
        t.items = &items;
        t.skills = &skills;
        t.settings = &battle;
        t.attacks = &attacks;
        // The field is connected to its tables before its seams are set and the unit attack
        // controller is installed; entering the battle comes last.
        field.Connect(t);
        BattleSeams seams;
        // Each call builds a fresh RecordingEffects that writes into this fixture's `shown`.
        seams.effects = [this] { return std::make_unique<RecordingEffects>(shown); };
        field.SetSeams(seams);
        InstallUnitAttacks(field);
        field.Enter(1);
    }
    void TearDown() override {
        field.Leave();
        SetSystemMessageSink(nullptr);
        SetSoundSink(nullptr);
    }

    Pason Make(const char* name, const char* job, int32_t level, int32_t wep, int32_t acs = 0) {
        // Reseeding makes every created person come out the same, whatever ran before.
        Random::Seed(3);
        Pason p = EmptyPason();
        EXPECT_TRUE(PasonEditor(p, *rules).CreateByName(name, job, level)) << name;
        // The weapon and accessory are given as item numbers and turned into keys. An accessory of
        // 0 is the default.
        p.wep = items.ItemKeyOf(wep);
        p.acs = items.ItemKeyOf(acs);
        return p;
    }

    // A party of one on `side` at `at`, facing `dir`, with brave 50.
    BattleUnit* Put(const Pason& person, const std::string& side, glm::vec2 at, float dir = 0) {
        // Each call makes a new party with the next serial number, with its side number taken from
        // the side name.
        auto party = MakeRef<BattleParty>(++serial, side, static_cast<int32_t>(SideFromName(side)));
        party->position = at;
        party->direction = dir;
        party->AddBrave(50);
        field.Register(party);
        return party->AddMember(field, person, 0, 0);
    }
    BattleUnit* Put(const char* name, const std::string& side, glm::vec2 at, int32_t wep = 1, float dir = 0) {
        // "Cid" gets the Caster job and every other name Fighter, at level 1.
        return Put(Make(name, name == std::string("Cid") ? "Caster" : "Fighter", 1, wep), side, at, dir);
    }
    // The cast relies on InstallUnitAttacks having given each unit a UnitAttacks controller.
    static UnitAttacks& Controller(BattleUnit& unit) { return static_cast<UnitAttacks&>(unit.Attack()); }
    // Exact current parameters (hp and mp within the unit's maximum).
    static void Stats(BattleUnit& unit, float atc, float def, float mag = 0, float mp = 0) {
        StatBlock& s = unit.CurrentForTest();
        s.atc = atc;
        s.def = def;
        s.mag = mag;
        // Only mp is clipped to the maximum; hp is left as it was.
        s.mp = std::min(mp, unit.Max().mp);
    }

    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    AttackRegistry attacks;
    BattleSettings battle;
    GameVariables vars;
    Recorder recorder;
    std::string loadErrors;
    test::ScopedGameRoot gameRoot;
    std::unique_ptr<PasonRules> rules;
    Shown shown;
    // Declared after the registries and rules, so it is destroyed before them while they still
    // exist.
    BattleField field;
    // Feeds Put's party numbers, counted from 1.
    int32_t serial = 0;
};

} // namespace banneret::test
