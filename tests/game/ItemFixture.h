/*
 * Loads the skill, item, job and person registries of the item fixture game under one scoped game
 * root, catching what the loads write to standard error in loadErrors so tests can search it for
 * reports. SetUp loads skills first, then type names together with items, then jobs, then persons,
 * and only afterwards routes system messages and sounds to a recorder, which TearDown detaches
 * again. Make reseeds the random generator before each creation, so equal calls give equal
 * records.
 */
#pragma once
// The fixture game of the item and roster tests (tests/fixtures/game/items): type names, items in
// item files, skills, jobs that wear different types, a main person and five employable ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/Shop.h"
#include "game/SkillRegistry.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret::test {

// Keeps every system message key and sound name in order of arrival so tests can compare whole
// sequences; ShowSystemMessage always answers true.
class ItemRecorder : public SystemMessageSink, public SoundSink {
public:
    bool ShowSystemMessage(const std::string& key) override {
        messages.push_back(key);
        return true;
    }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
};

class ItemGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any Load, since every Load below names a relative Data/ path.
        gameRoot.Set((FixtureDir() / "game" / "items").string());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Succeeded(skills.Load("Data/Skill.xml")));
        ASSERT_TRUE(Succeeded(items.Load("Data/TypeName.xml", "Data/Item.xml")));
        ASSERT_TRUE(Succeeded(jobs.Load("Data/Job.xml")));
        ASSERT_TRUE(Succeeded(pasons.Load("Data/PasonFiles.xml")));
        loadErrors = testing::internal::GetCapturedStderr();
        // Installed only after loading, so the recorder holds what the test body itself sends.
        SetSystemMessageSink(&recorder);
        SetSoundSink(&recorder);
    }
    void TearDown() override {
        // The sinks are global; clearing them keeps later tests from sending into this fixture's
        // destroyed recorder.
        SetSystemMessageSink(nullptr);
        SetSoundSink(nullptr);
    }

    // vars and items go in by address, so the editors see what a test has changed in them.
    PasonRules Rules() { return PasonRules{pasons, jobs, battle, &vars, &items}; }

    // A level-1 record of a person in a job, wearing the given items (0: nothing).
    Pason Make(const char* person, const char* job, int32_t wep = 0, int32_t body = 0, int32_t acs = 0) {
        // A fixed seed makes the random growth of CreateByName repeat from call to call.
        Random::Seed(3);
        Pason p = EmptyPason();
        EXPECT_TRUE(PasonEditor(p, Rules()).CreateByName(person, job, 1)) << person;
        // ItemKeyOf gives 0 for id 0 and for an unregistered id such as 999, so the default
        // arguments leave a slot empty.
        p.wep = items.ItemKeyOf(wep);
        p.body = items.ItemKeyOf(body);
        p.acs = items.ItemKeyOf(acs);
        return p;
    }

    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    BattleSettings battle;
    GameVariables vars;
    Shop shop;
    ItemRecorder recorder;
    std::string loadErrors;
    test::ScopedGameRoot gameRoot;
};

} // namespace banneret::test
