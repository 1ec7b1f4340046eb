// A unit logic file: the text is parsed as XML, made into a logic file (version check, node factory,
// unknown elements dropped), attached to a unit that answers with fixed values, stepped a few times
// and its triggers fired. Every step stays within its evaluation budget and the unit's lists within
// their bound.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include <string>

#include "core/Diagnostics.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "game/SkillRegistry.h"
#include "logic/LogicFile.h"
#include "logic/LogicRunner.h"
#include "logic/LogicUnit.h"

namespace banneret::fuzz::logic {

namespace {

class QuietSink final : public DiagnosticSink {
public:
    void Report(const Diagnostic&) override {}
};

// A unit whose answers change with the step, so that conditions both hold and fail.
class Unit final : public LogicUnit {
public:
    LogicRunner runner;
    int32_t step = 0;

    LogicRunner& Logic() override { return runner; }
    int32_t Id() const override { return 3; }
    std::string PersonName() const override { return "Fuzz"; }
    std::string ArmyName() const override { return "enemy"; }
    bool PersonProperty(const std::string& name, GameValue& out) const override {
        out = GameValue::Text(name);
        return true;
    }
    float Hp() const override { return static_cast<float>(100 - 30 * step); }
    float MaxHp() const override { return 100; }
    float Mp() const override { return static_cast<float>(10 * step); }
    float MaxMp() const override { return step == 1 ? 0.0f : 50.0f; }
    int32_t State() const override { return step % 8; }
    std::string SkillInUse() const override { return step % 2 ? "Heal" : ""; }
    bool Busy() const override { return step == 2; }
    float Gauge() const override { return step % 2 ? GaugeFull : 0.0f; }
    bool Engaged() const override { return step > 0; }
    bool TargetDistanceSq(float& out) override {
        out = static_cast<float>(step * 900);
        return step != 3;
    }
    bool CanHitTarget() override { return step % 2 == 0; }
    void DefaultStep() override {}
    void Idle() override {}
    void StartAttack() override {}
    bool StartExtraAttack(int32_t weapon) override { return weapon % 2 == 0; }
    bool StartSkill(const std::string& name) override { return !name.empty(); }
    void Rest() override {}
    void SelfDestruct() override {}
};

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    static SkillRegistry& skills = *[] {
        auto* s = new SkillRegistry;
        s->Register("Heal");
        return s;
    }();
    QuietSink quiet;
    ScopedDiagnosticSink scope(&quiet);
    XmlNode root;
    if (Failed(root.LoadText(AsText(data, size))))
        return 0;
    GameVariables variables;
    LogicServices services;
    services.skills = &skills;
    services.variables = &variables;
    auto file = MakeRef<LogicFile>();
    std::string why;
    if (Failed(file->LoadRoot(services, root, why))) {
        FUZZ_CHECK(!file->HasLogic(), "a refused file has logic");
        return 0;
    }
    Unit unit;
    FUZZ_CHECK(unit.runner.Attach(*file), "a first attach is refused");
    FUZZ_CHECK(unit.runner.HasLogic() == file->HasLogic(), "the unit's logic flag differs from the file's");
    for (unit.step = 0; unit.step < 4; ++unit.step) {
        const int32_t used = unit.runner.RunStep(unit, services);
        FUZZ_CHECK(used >= 0 && used <= LogicStep::MaxEvaluations,
                   "one step made " + std::to_string(used) + " evaluations");
        FUZZ_CHECK(unit.runner.Pending().size() <= LogicStep::MaxListSize &&
                       unit.runner.Always().size() <= LogicStep::MaxListSize,
                   "a list grew past its bound");
        for (int32_t trigger = 0; trigger <= 8; ++trigger)
            unit.runner.Fire(trigger, unit, services);
    }
    // The file's own lists are untouched by the unit's steps.
    FUZZ_CHECK(file->Always().empty(), "a unit's step changed the file's always list");
    FUZZ_CHECK(file->Pending().size() == (file->HasLogic() ? 1u : 0u), "the file's pending list changed");
    return 0;
}

} // namespace banneret::fuzz::logic
