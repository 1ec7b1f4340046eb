#pragma once
// The battle result: a title window whose text goes on with one line per "Result" child, built from
// the figures of the battle taken when the window opens (later changes do not reach an open window).
//
//   <Result msg="Victory" font="result" tex="Tex/Title/result.png" show="fade" life="-1" wait="1">
//     <Result type="ko"/> <Result type="medical"/> <Result type="bonus" msg="Reward"/>
//     <Result type="combo"/> <Result type="items"/>
//   </Result>
#include "battle/BattleReward.h"
#include "ui/TitleWindow.h"

namespace banneret {

class GameWindowManager;

class ResultWindow final : public TitleWindow {
public:
    ResultWindow(WindowManager& manager, ResultFigures figures);

    // The title's settings, then the lines of the "Result" children; false when the title has
    // nothing to show, or when there are "Result" children and none of them gives a line.
    bool InitFromElement(const XmlNode& element) override;
    std::string TypeName() const override { return "Result"; }
    const ResultFigures& Figures() const { return figures; }

private:
    WindowManager* owner;
    ResultFigures figures;
};

// Opens a result window for `element` with `figures` (on the wait list with `wait`); whether it
// opened.
bool OpenResultWindow(GameWindowManager& windows, const XmlNode& element, const ResultFigures& figures,
                      bool wait);

} // namespace banneret
