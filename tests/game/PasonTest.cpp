/*
 * Tests person and job loading and the PasonEditor operations on the fixture game: ids and
 * fallbacks to the default definitions, growth inherited from the default person, creation by the
 * growth formula, experience and level-ups, skill slots, class changes, power items, name
 * truncation, properties, hire price and reading members from XML. The Persons fixture loads jobs
 * before persons under a scoped game root, keeps the load reports from standard error, and routes
 * messages and sounds to a Recorder. Make reseeds the random generator so every record repeats,
 * and the Items lookup knows only item 12, as a weapon.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemLookup.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {
namespace {

// Keeps every system message key and sound name in order of arrival; ShowSystemMessage always
// answers true.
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

// Gives a weapon key for id 12 alone and 0 for any other id, so the tests can check which worn ids
// are kept (12) and which are dropped and reported (77).
class Items : public ItemLookup {
public:
    uint32_t ItemKeyOf(int32_t id) const override { return id == 12 ? MakeItemKey(ItemKindWeapon, 12) : 0; }
};

// The fixture game: default person and job, a few persons and jobs, a missing and a broken person file.
class Persons : public ::testing::Test {
protected:
    void SetUp() override {
        gameRoot.Set((test::FixtureDir() / "game").string());
        // Capturing spans both loads, so loadErrors holds the reports of jobs and persons
        // together.
        testing::internal::CaptureStderr();
        // Jobs are loaded before persons, in the same order the shipped-game test uses.
        ASSERT_TRUE(Succeeded(jobs.Load("Data/Job.xml")));
        ASSERT_TRUE(Succeeded(pasons.Load("Data/PasonFiles.xml")));
        loadErrors = testing::internal::GetCapturedStderr();
        // Installed after loading, so the recorder holds only what the tests send.
        SetSystemMessageSink(&recorder);
        SetSoundSink(&recorder);
    }
    void TearDown() override {
        // The sinks are global; clearing them keeps later tests from sending into this fixture's
        // destroyed recorder.
        SetSystemMessageSink(nullptr);
        SetSoundSink(nullptr);
    }

    // vars and items go in by address, so a member placed in vars' roster is seen by ReadFromXml.
    PasonRules Rules() { return PasonRules{pasons, jobs, battle, &vars, &items}; }

    // A record of `person` in `job` at `level`, made with a fixed seed.
    Pason Make(const char* person, const char* job, int32_t level) {
        // A fixed seed makes every record made here identical for equal arguments.
        Random::Seed(7);
        Pason p = EmptyPason();
        PasonEditor editor(p, Rules());
        EXPECT_TRUE(editor.CreateByName(person, job, level)) << person;
        return p;
    }

    JobRegistry jobs;
    PasonRegistry pasons;
    BattleSettings battle;
    GameVariables vars;
    Items items;
    Recorder recorder;
    std::string loadErrors;
    test::ScopedGameRoot gameRoot;
};

// Ids follow load order starting at 1; Count is 6 and Hero holds id 6.
TEST_F(Persons, RegistryGivesIdsInOrderAndDefaultsForUnknownNames) {
    EXPECT_EQ(pasons.IdOf("default"), 1);
    EXPECT_EQ(pasons.IdOf("Grown"), 2);
    EXPECT_EQ(pasons.IdOf("NoGrow"), 3);
    EXPECT_EQ(pasons.IdOf("BadValue"), 4);
    EXPECT_EQ(pasons.IdOf("Hero"), 6);
    EXPECT_EQ(pasons.IdOf("Nameless"), -1);
    EXPECT_EQ(pasons.Count(), 6u);
    // Unknown ids and names give the default definition.
    EXPECT_EQ(pasons.ById(99).name, "default");
    EXPECT_EQ(pasons.ByName("nobody").str, "Soldier");
    EXPECT_EQ(pasons.ById(0).name, "default");
    // "Grown" is defined again in a main file: the later contents, the same id, still employable.
    EXPECT_EQ(pasons.ByName("Grown").str, "Grown again");
    EXPECT_TRUE(pasons.IsMain(2));
    EXPECT_TRUE(pasons.IsMain(6));
    EXPECT_FALSE(pasons.IsMain(3));
    // A set of ids: 2 to 5, leaving out the default person (1) and Hero (6).
    EXPECT_EQ(pasons.Employable(), (std::set<int32_t>{2, 3, 4, 5}));
    // The missing and the broken file were reported and skipped; the element without name too.
    EXPECT_NE(loadErrors.find("Missing.xml"), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("Broken.xml"), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("without \"name\""), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("\"atc\""), std::string::npos) << loadErrors;
}

TEST_F(Persons, GrowthAndParametersInheritFromTheDefaultPerson) {
    const PasonDef& def = pasons.Default();
    // The default person's growth rises by 0.1 per stat, in StatBlock order from hp.
    const StatBlock defaultGrow{0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
    // StatBlock is indexed by position; Names[i] labels each failure.
    for (size_t i = 0; i < StatBlock::Count; ++i)
        EXPECT_FLOAT_EQ(def.grow[i], defaultGrow[i]) << StatBlock::Names[i];
    // No Grow child: exactly the default's growth.
    EXPECT_EQ(pasons.ByName("NoGrow").grow, def.grow);
    EXPECT_EQ(pasons.ByName("NoGrow").param, def.param);
    // A Grow child with only hp: hp 1.5, the other six the default's.
    const PasonDef& grown = pasons.ByName("Grown");
    EXPECT_FLOAT_EQ(grown.grow.hp, 1.5f);
    // Starts at 1 because index 0 is hp, checked on its own above.
    for (size_t i = 1; i < StatBlock::Count; ++i)
        EXPECT_EQ(grown.grow[i], def.grow[i]) << StatBlock::Names[i];
    // A value that is not a number keeps the default.
    EXPECT_EQ(pasons.ByName("BadValue").grow.atc, def.grow.atc);
    // Help falls back to the default's; strings, skill lists and id lists as read.
    EXPECT_EQ(pasons.ByName("Hero").help, "Default help.");
    EXPECT_EQ(pasons.ByName("NoGrow").help, "Own help.");
    // SkillGrant pairs are compared in file order as name and due level.
    EXPECT_EQ(pasons.ByName("Hero").skills, (std::vector<SkillGrant>{{"Dash", 3}, {"Gone", 1}}));
    EXPECT_EQ(jobs.ByName("Fighter").defwep, std::vector<int16_t>{5});
}

TEST_F(Persons, JobsReadTheirChildrenAndUnknownJobsGiveTheDefault) {
    const JobDef& fighter = jobs.ByName("Fighter");
    EXPECT_EQ(fighter.behaviour, BattleBehaviour::Raging);
    EXPECT_EQ(fighter.weprnd, 12);
    EXPECT_EQ(fighter.type, "Drift/"); // an empty sprite key takes the default's
    EXPECT_FLOAT_EQ(fighter.grow.hp, 1.0f);
    EXPECT_FLOAT_EQ(fighter.grow.mp, 0.5f);
    EXPECT_EQ(jobs.ByName("Knight").behaviour, BattleBehaviour::Normal); // "Block" is not "block"
    EXPECT_EQ(jobs.ByName("Sage").behaviour, BattleBehaviour::NoMove);
    EXPECT_EQ(jobs.ByName("Nowhere").str, "Drifter");
    EXPECT_EQ(jobs.Count(), 4u);

    // An unknown job stores the default job's name and grows with its Grow.
    Pason p = Make("NoGrow", "Nobody", 1);
    // CreateByName accepted the unknown job "Nobody", unlike an unknown person, which it refuses
    // below.
    EXPECT_EQ(p.JobName(), "default");
    PasonEditor editor(p, Rules());
    EXPECT_EQ(editor.Job().str, "Drifter");
    EXPECT_EQ(editor.MovementTypeOf(), "walk");
    EXPECT_EQ(editor.LogicOf(), "DriftLogic");
}

// Both checks only write reports; Hero's job is known, so its name must not appear.
TEST_F(Persons, ReferenceChecksReportUnknownJobs) {
    testing::internal::CaptureStderr();
    pasons.CheckReferences(jobs);
    jobs.CheckReferences();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"NoGrow\" starts as \"Nobody\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"Nowhere\""), std::string::npos) << err;
    EXPECT_EQ(err.find("\"Hero\""), std::string::npos) << err;
}

TEST_F(Persons, CreationFollowsTheGrowthFormula) {
    // Person and job hp growth 1.0, no power bonus: hp = 40 x Param hp + 12 r1 + 30 r2.
    Random::Seed(99);
    // Drawing the same 12 factors from the same seed lets the expectations name the exact factor
    // creation used for each stat.
    std::vector<double> r;
    for (int i = 0; i < 12; ++i)
        r.push_back(RandomFactor(0.995, 0.055));
    // Reseeding makes creation draw the same sequence as r.
    Random::Seed(99);
    Pason p = EmptyPason();
    PasonEditor editor(p, Rules());
    ASSERT_TRUE(editor.CreateByName("Hero", "Fighter", 5));
    // hp takes factors 0 and 6 and atc takes 2 and 8, so creation draws one factor for each of the
    // six grown stats in each of two passes.
    EXPECT_NEAR(p.param.hp, 40.0 * 1.0 + 12.0 * r[0] + 30.0 * r[6], 1e-3);
    // atc: 40 x 0.25 + 2 x 3 x r x 1.0 x 0.5 (Fighter keeps the default's atc growth of 0.5)
    EXPECT_NEAR(p.param.atc, 10.0 + 2 * 1.5 * r[2] + 5 * 1.5 * r[8], 1e-3);
    EXPECT_FLOAT_EQ(p.param.mov, 1.2f); // unscaled, never grown
    EXPECT_EQ(p.level, 5);
    EXPECT_EQ(p.alllevel, 5);
    EXPECT_EQ(p.exp, 0);
    EXPECT_EQ(p.Name(), "Hero");
    EXPECT_EQ(p.JobName(), "Fighter");
    // Skills due by level 5: the person's Dash (3) and Gone (1), the job's Slash (2); not Cleave (6).
    EXPECT_EQ(p.SkillCount(), 3);
    EXPECT_EQ(p.SkillName(0), "Dash");
    EXPECT_EQ(p.SkillName(1), "Gone");
    EXPECT_EQ(p.SkillName(2), "Slash");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.skills[i].level, 1);
    // The random factor lies within [0.995, 1.05].
    for (double f : r) {
        EXPECT_GE(f, 0.995);
        EXPECT_LE(f, 1.05);
    }
}

// Refused: an empty job, level 0 and an unknown person; the record keeps level 0 after every
// refusal.
TEST_F(Persons, CreateByNameRefusesBadArguments) {
    Pason p = EmptyPason();
    PasonEditor editor(p, Rules());
    EXPECT_FALSE(editor.CreateByName("Hero", "", 3));
    EXPECT_FALSE(editor.CreateByName("Hero", "Fighter", 0));
    EXPECT_FALSE(editor.CreateByName("Nobody", "Fighter", 3));
    EXPECT_EQ(p.level, 0);
}

TEST_F(Persons, ExperienceFollowsTheFormula) {
    struct Case {
        int32_t own, defeated;
        float factor;
        bool triple;
        int32_t exp;
    } cases[] = {
        {10, 12, 1.0f, false, 16}, {10, 10, 1.0f, false, 14},
        {10, 3, 1.0f, false, 0}, // (30 + 40) / (18 x 7 - 3) in integer division
        {10, 9, 1.0f, false, 8}, // 130 / 15
        {10, 12, 0.5f, false, 8},  {10, 12, 1.0f, true, 48},
        {10, 12, 0.3f, true, 12}, // truncated before tripling
    };
    // Each case makes a new level-c.own Hero and beats a blank record given only a level.
    for (const Case& c : cases) {
        Pason p = Make("Hero", "Fighter", c.own);
        Pason other = EmptyPason();
        other.level = c.defeated;
        PasonEditor editor(p, Rules());
        // No case reaches a level-up, and GainExperience answers whether a level was gained.
        EXPECT_FALSE(editor.GainExperience(other, c.factor, c.triple));
        // The factor scales the gain and triple multiplies it by three after truncation: 16 x 0.3
        // = 4.8 gives 4, tripled 12.
        EXPECT_EQ(p.exp, c.exp) << c.own << " beats " << c.defeated;
    }
}

TEST_F(Persons, ExperienceGainsSeveralLevelsAtOnce) {
    struct Case {
        int32_t exp, levels, left;
    } cases[] = {{500, 0, 500}, {501, 1, 1}, {1000, 1, 500}, {1001, 2, 1}, {5000, 9, 500}};
    // Each level here costs 500 and needs more than that: 501 gives one level and 1 left, 1000 one
    // level and 500 left, 5000 nine levels (4500) and 500 left.
    for (const Case& c : cases) {
        Pason p = Make("Hero", "Fighter", 10);
        // Beating a level-10 record adds 14, which brings exp to exactly c.exp.
        p.exp = c.exp - 14; // beating a level-10 person gives 14
        Pason other = EmptyPason();
        other.level = 10;
        // Cleared per case; a gain of two levels (1001) still gives a single "levup".
        recorder.sounds.clear();
        PasonEditor editor(p, Rules());
        EXPECT_EQ(editor.GainExperience(other, 1.0f, false), c.levels > 0) << c.exp;
        EXPECT_EQ(p.level, 10 + c.levels) << c.exp;
        EXPECT_EQ(p.alllevel, 10 + c.levels) << c.exp;
        EXPECT_EQ(p.exp, c.left) << c.exp;
        EXPECT_EQ(recorder.sounds,
                  c.levels > 0 ? std::vector<std::string>{"levup"} : std::vector<std::string>{});
    }
}

TEST_F(Persons, LevelsStopAtTheHighestLevel) {
    // With a highest level of 12, 5000 experience from level 10 yields only two levels.
    battle.maxlev = 12;
    Pason p = Make("Hero", "Fighter", 10);
    p.exp = 5000;
    Pason other = EmptyPason();
    other.level = 10;
    PasonEditor editor(p, Rules());
    EXPECT_TRUE(editor.GainExperience(other, 1.0f, false));
    EXPECT_EQ(p.level, 12);
    // At the highest level, further gains report no level-up and LevelUp(1) is refused, while
    // LevelUp(0) still answers true.
    EXPECT_FALSE(editor.GainExperience(other, 1.0f, false));
    EXPECT_FALSE(editor.LevelUp(1));
    EXPECT_TRUE(editor.LevelUp(0));
    // A record at level 0 gains experience without ever looping.
    Pason zero = EmptyPason();
    // A level-0 record given a factor of 1000 and tripling stays at level 0 and reports no
    // level-up.
    PasonEditor zeroEditor(zero, Rules());
    EXPECT_FALSE(zeroEditor.GainExperience(other, 1000.0f, true));
    EXPECT_EQ(zero.level, 0);
}

TEST_F(Persons, SkillSlotsAreCheckedAtBothEnds) {
    Pason p = Make("NoGrow", "Sage", 1);
    PasonEditor editor(p, Rules());
    ASSERT_EQ(p.SkillCount(), 0);
    // Fills all eight slots; the ninth skill is refused and not stored.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(editor.LearnSkill("Skill" + std::to_string(i), 1)) << i;
    EXPECT_FALSE(editor.LearnSkill("Ninth", 1));
    EXPECT_EQ(p.FindSkill("Ninth"), -1);
    // Levels: capped at "skilllev" (4); a skill at the cap cannot rise.
    EXPECT_TRUE(editor.LearnSkill("Skill0", 10));
    // A delta of 10 from level 1 is clamped to the default skilllev of 4.
    EXPECT_EQ(p.skills[0].level, 4);
    EXPECT_FALSE(editor.LearnSkill("Skill0", 1));
    // A delta that takes the level below 1 removes the skill.
    EXPECT_TRUE(editor.LearnSkill("Skill1", -5));
    EXPECT_EQ(p.SkillCount(), 7);
    // Removing slot 1 moves the later skills down: Skill2 now sits in slot 1 and the count falls
    // to 7.
    EXPECT_EQ(p.SkillName(1), "Skill2");
    EXPECT_FALSE(editor.LearnSkill("Unknown", 0));
    // Forgetting: slot 7 clears only itself; 8 and -1 fail.
    EXPECT_TRUE(editor.LearnSkill("Again", 1));
    // "Again" took slot 7; forgetting it leaves slots 0 to 6 in place.
    EXPECT_TRUE(editor.ForgetSkill(7));
    EXPECT_EQ(p.SkillCount(), 7);
    EXPECT_EQ(p.SkillName(6), "Skill7");
    EXPECT_FALSE(editor.ForgetSkill(8));
    EXPECT_FALSE(editor.ForgetSkill(-1));
    EXPECT_EQ(p.SkillCount(), 7);
}

TEST_F(Persons, SkillLevelsFitTheirByte) {
    battle.skilllev = 1000;
    Pason p = Make("NoGrow", "Sage", 1);
    PasonEditor editor(p, Rules());
    EXPECT_TRUE(editor.LearnSkill("Big", 900));
    // 900 is within skilllev 1000 but is clamped to 255, the largest value the stored level can
    // hold; the next raise is refused.
    EXPECT_EQ(p.skills[0].level, 255);
    EXPECT_FALSE(editor.LearnSkill("Big", 1));
}

TEST_F(Persons, ClassChangeLearnsTheNewJobsDueSkills) {
    Pason p = Make("NoGrow", "Fighter", 3); // knows Slash (2)
    PasonEditor editor(p, Rules());
    // Changing to the current job, or to an empty name, is refused.
    EXPECT_FALSE(editor.ChangeClass("Fighter"));
    EXPECT_FALSE(editor.ChangeClass(""));
    int32_t level = p.level;
    float hp = p.param.hp;
    EXPECT_TRUE(editor.ChangeClass("Knight"));
    EXPECT_EQ(p.JobName(), "Knight");
    EXPECT_EQ(p.level, level);
    EXPECT_EQ(p.param.hp, hp);
    // Slash was learned at level 1 when the Fighter was made, so it rises to 2; Guard is new at 1,
    // and Fortress is not learned at level 3.
    EXPECT_EQ(p.skills[p.FindSkill("Slash")].level, 2); // known skills rise by one
    EXPECT_EQ(p.skills[p.FindSkill("Guard")].level, 1);
    EXPECT_EQ(p.FindSkill("Fortress"), -1);
}

TEST_F(Persons, PowerItemEffects) {
    struct Case {
        int32_t level;
        int32_t kind;
        const char* effect;
        bool result;
        int32_t levelAfter;
        const char* job;
    } cases[] = {
        {2, 4, "pow/lev/3", true, 1, "Fighter"},     {1, 4, "pow/lev/3", false, 1, "Fighter"},
        {15, 4, "class/20/2", false, 15, "Fighter"}, {25, 4, "class/20/2", true, 25, "Sage"},
        {25, 4, "class/20/3", false, 25, "Fighter"}, {25, 4, "class/20/0", false, 25, "Fighter"},
        {25, 4, "class/20", true, 25, "Knight"},     {25, 4, "class/20/Sage", true, 25, "Sage"},
        {5, 4, "pow/luck/2", true, 5, "Fighter"},    {5, 4, "heal/hp/20", false, 5, "Fighter"},
        {5, 1, "pow/hp/2", false, 5, "Fighter"},
    };
    // Each case starts from a new NoGrow Fighter at the case's level with an empty message list.
    for (const Case& c : cases) {
        Pason p = Make("NoGrow", "Fighter", c.level);
        recorder.messages.clear();
        PasonEditor editor(p, Rules());
        // A class item below level 20 is refused with "lowlevel"; the third part picks the job: 2
        // and the name Sage give Sage, no part gives Knight, and 3 and 0 are refused without a
        // message.
        EXPECT_EQ(editor.ApplyItem(c.kind, c.effect), c.result) << c.effect << " at " << c.level;
        EXPECT_EQ(p.level, c.levelAfter) << c.effect;
        EXPECT_EQ(p.JobName(), c.job) << c.effect;
        // Only class items at a level under 20 send "lowlevel"; every other refusal sends nothing.
        bool tooLow = std::string(c.effect).starts_with("class/") && c.level < 20;
        EXPECT_EQ(recorder.messages,
                  tooLow ? std::vector<std::string>{"lowlevel"} : std::vector<std::string>{});
    }
    Pason p = Make("NoGrow", "Fighter", 2);
    PasonEditor editor(p, Rules());
    EXPECT_TRUE(editor.ApplyItem(ItemKindPower, "pow/lev/3"));
    // lowered counts the item's full 3, although the table shows the level dropping only from 2 to
    // 1.
    EXPECT_EQ(p.lowered, 3);
    EXPECT_TRUE(editor.ApplyItem(ItemKindPower, "pow/atc/2.5"));
    // 2.5 plus the 1 counted for -4 gives 3.5.
    EXPECT_TRUE(editor.ApplyItem(ItemKindPower, "pow/atc/-4")); // counts as 1
    EXPECT_FLOAT_EQ(p.power.atc, 3.5f);
    EXPECT_TRUE(editor.ApplyItem(ItemKindPower, "skill/Focus/2"));
    EXPECT_EQ(p.skills[p.FindSkill("Focus")].level, 2);
    // The power bonus enters the next level-up: half of it per level.
    float before = p.param.atc;
    EXPECT_TRUE(editor.LevelUp(1));
    // Half of the 3.5 power bonus, 1.75, is the least the atc increase may be.
    EXPECT_GE(p.param.atc - before, 0.5f * 3.5f);
}

TEST_F(Persons, NamesLongerThanTheirFieldAreCutAtACharacter) {
    Pason p = Make("Sirwilliamtheoé", "Fighter", 1);
    EXPECT_EQ(p.Name(), "Sirwilliamtheo"); // "é" would take bytes 15 and 16
    // Both bytes the cut character would have used stay zero, so no partial character remains.
    EXPECT_EQ(p.name[14], '\0');
    EXPECT_EQ(p.name[15], '\0');
    Pason q = EmptyPason();
    q.SetJobName("Ritter-Grossmeß"); // "ß" would take bytes 15 and 16
    EXPECT_EQ(q.JobName(), "Ritter-Grossme");
    // Reading never runs past an unterminated field.
    std::memset(q.name, 'x', sizeof q.name);
    // With no terminator in the field, Name returns exactly NameSize characters.
    EXPECT_EQ(q.Name().size(), Pason::NameSize);
}

TEST_F(Persons, PropertiesSpritesAndHirePrice) {
    Pason p = Make("Hero", "Knight", 3);
    p.kill = 4;
    p.wep = MakeItemKey(ItemKindWeapon, 12);
    PasonEditor editor(p, Rules());
    EXPECT_EQ(editor.Property("pason"), GameValue::Text("Hero"));
    EXPECT_EQ(editor.Property("job"), GameValue::Text("Knight"));
    EXPECT_EQ(editor.Property("name"), GameValue::Text("The Hero"));
    EXPECT_EQ(editor.Property("jobname"), GameValue::Text("Knight"));
    EXPECT_EQ(editor.Property("level"), GameValue::Integer(3));
    EXPECT_EQ(editor.Property("alllevel"), GameValue::Integer(3));
    EXPECT_EQ(editor.Property("kill"), GameValue::Integer(4));
    // "wep" answers with the item id held in the weapon key, 12, not the key itself.
    EXPECT_EQ(editor.Property("wep"), GameValue::Integer(12));
    EXPECT_EQ(editor.Property("acs"), GameValue::Integer(0));
    // An unknown property gives an empty value, not an error.
    EXPECT_TRUE(editor.Property("mood").IsEmpty());
    EXPECT_EQ(editor.SpriteKeyOf(), "Knight/red");
    EXPECT_EQ(editor.TextureOf(), "HeroTex");
    Pason f = Make("Hero", "Fighter", 3);
    // Fighter's empty sprite key takes the default job's "Drift/" before the person's part.
    EXPECT_EQ(PasonEditor(f, Rules()).SpriteKeyOf(), "Drift/red");
    Pason d = Make("NoGrow", "Fighter", 3);
    EXPECT_EQ(PasonEditor(d, Rules()).TextureOf(), "FightTex");

    // empprice x level x emprate; an emprate of 0 counts as 1.
    EXPECT_EQ(PasonEditor(d, Rules()).HirePrice(), 3000);
    // 3000 = empprice x 3 x 1 at level 3, the same as NoGrow's.
    Pason g = Make("Grown", "Fighter", 3);
    EXPECT_EQ(PasonEditor(g, Rules()).HirePrice(), 3000); // emprate is not inherited from "default"
    Pason t = Make("default", "Fighter", 3);
    // The default person's emprate of 2 doubles the price to 6000.
    EXPECT_EQ(PasonEditor(t, Rules()).HirePrice(), 6000); // emprate 2
    // 3000000 x 1000 = 3e9 exceeds the int32 range, so HirePrice answers INT32_MAX.
    g.level = 3000000;                                    // 3e9 saturates
    EXPECT_EQ(PasonEditor(g, Rules()).HirePrice(), INT32_MAX);
}

TEST_F(Persons, ReadingFromXml) {
    // A negative lev counts from this monster level.
    vars.SetMonsterLevel(6);
    XmlNode element;
    ASSERT_TRUE(Succeeded(element.LoadText(
        R"(<Member pason="Hero" job="Fighter" lev="-2" wep="12" body="77"><Status kill="3" def="99" addlev="1"/></Member>)")));
    Pason p = EmptyPason();
    PasonEditor editor(p, Rules());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(editor.ReadFromXml(element));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.level, 9); // monster level 6 minus -2, then one more level
    EXPECT_EQ(p.wep, MakeItemKey(ItemKindWeapon, 12));
    // 77 is unknown to Items, so the body slot stays empty and the id is reported.
    EXPECT_EQ(p.body, 0u);
    EXPECT_NE(err.find("77"), std::string::npos) << err;
    EXPECT_EQ(p.kill, 3);
    // Status values override what creation computed, here def 99.
    EXPECT_FLOAT_EQ(p.param.def, 99.0f);

    // Without a job: the owned person is copied, or nothing happens.
    ASSERT_TRUE(Succeeded(element.LoadText(R"(<Member pason="Hero"/>)")));
    Pason other = EmptyPason();
    PasonEditor otherEditor(other, Rules());
    EXPECT_FALSE(otherEditor.ReadFromXml(element));
    EXPECT_EQ(other.level, 0);
    // The roster is keyed by person id; with a member stored, a job-less element copies it whole.
    vars.Roster().Members()[pasons.IdOf("Hero")] = p;
    EXPECT_TRUE(otherEditor.ReadFromXml(element));
    // Compared byte for byte, so every field of the copy, padding included, must equal the stored
    // member.
    EXPECT_EQ(std::memcmp(&other, &p, sizeof p), 0);

    // Unknown person: reported, refused.
    ASSERT_TRUE(Succeeded(element.LoadText(R"(<Member pason="Ghost" job="Fighter" lev="3"/>)")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(otherEditor.ReadFromXml(element));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Ghost"), std::string::npos) << err;
}

TEST(PasonFiles, MissingListFilesFailWithTheLoadError) {
    test::ScopedGameRoot scopedRoot((test::FixtureDir() / "game").string());
    PasonRegistry pasons;
    JobRegistry jobs;
    EXPECT_TRUE(Failed(pasons.Load("Data/NoPasonFiles.xml")));
    EXPECT_TRUE(Failed(jobs.Load("Data/NoJob.xml")));
    // A person file given as the list file also fails, and neither registry keeps any entry.
    EXPECT_TRUE(Failed(pasons.Load("Data/Pason/Broken.xml")));
    EXPECT_EQ(pasons.Count(), 0u);
    EXPECT_EQ(jobs.Count(), 0u);
}

TEST(PasonFiles, TheShippedGameLoadsCleanly) {
    test::ScopedGameRoot scopedRoot((test::SourceDir() / "game").string());
    PasonRegistry pasons;
    JobRegistry jobs;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Succeeded(jobs.Load("Data/Job.xml")));
    ASSERT_TRUE(Succeeded(pasons.Load("Data/PasonFiles.xml")));
    pasons.CheckReferences(jobs);
    jobs.CheckReferences();
    // Any report from loading or from either reference check fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(jobs.Count(), 6u);
    // The recruits are offered only where a town's list names them: none is employable everywhere.
    EXPECT_TRUE(pasons.Employable().empty());
    for (const char* recruit : {"Hedda", "Wendel", "Corwin", "Brannoc", "Pell", "Fenna", "Sable"})
        EXPECT_GT(pasons.IdOf(recruit), 0) << recruit;
    size_t main = 0;
    for (int32_t id = 1; id <= static_cast<int32_t>(pasons.Count()); ++id) {
        const PasonDef& def = pasons.ById(id);
        // No shipped name is longer than 15 bytes, so none is cut when stored.
        EXPECT_LE(def.name.size(), 15u) << def.name;
        if (def.main)
            ++main;
    }
    EXPECT_GE(main, 4u);
}

} // namespace
} // namespace banneret
