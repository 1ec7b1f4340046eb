/*
 * Builds one scope per battle window type, each holding a factory that makes a fresh window bound
 * to the given battle field. The lambdas capture the field by reference, so the field must outlive
 * the returned scopes. The caller keeps the vector to keep the types served.
 */
#include "battle/BattleWindows.h"

#include "battle/BattleCommandWindow.h"
#include "battle/PatyHpWindow.h"
#include "battle/SelectCharactorWindow.h"
#include "battle/SpecialAttackWindow.h"
#include "battle/TimerWindow.h"

namespace banneret {

std::vector<WindowTypeScope> RegisterBattleWindows(BattleField& field) {
    std::vector<WindowTypeScope> scopes;
    scopes.emplace_back(PatyHpWindow::Type,
                        [&field] { return Ref<BaseWindow>(MakeRef<PatyHpWindow>(field)); });
    scopes.emplace_back(SpecialAttackWindow::Type,
                        [&field] { return Ref<BaseWindow>(MakeRef<SpecialAttackWindow>(field)); });
    scopes.emplace_back(SelectCharactorWindow::Type,
                        [&field] { return Ref<BaseWindow>(MakeRef<SelectCharactorWindow>(field)); });
    scopes.emplace_back(BattleCommandWindow::Type,
                        [&field] { return Ref<BaseWindow>(MakeRef<BattleCommandWindow>(field)); });
    scopes.emplace_back(TimerWindow::Type, [&field] { return Ref<BaseWindow>(MakeRef<TimerWindow>(field)); });
    return scopes;
}

} // namespace banneret
