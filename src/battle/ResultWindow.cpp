/*
 * Extends the title window's text with one line block built by ResultText from figures copied at
 * construction. That block also uses the roster's money label and the host's items.
 * OpenResultWindow builds the window, initializes it, and only then hands it to the manager.
 */
#include "battle/ResultWindow.h"

#include <utility>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "ui/GameWindowManager.h"

namespace banneret {

ResultWindow::ResultWindow(WindowManager& manager, ResultFigures f)
    : TitleWindow(manager), owner(&manager), figures(std::move(f)) {}

bool ResultWindow::InitFromElement(const XmlNode& element) {
    if (!TitleWindow::InitFromElement(element))
        return false;
    XmlNodeList children;
    // Without "Result" children, or when selecting them fails, the title alone is accepted.
    if (Failed(children.SelectNodes(element, "Result")) || children.Count() == 0)
        return true;
    const WindowHost& host = owner->Host();
    const std::string unit = host.variables ? host.variables->Roster().MoneyLabel() : std::string();
    const std::string lines = ResultText(element, figures, unit, host.items);
    // Children that yield no text make the whole window fail, so it is not opened.
    if (lines.empty())
        return false;
    text += "\n" + lines;
    return true;
}

bool OpenResultWindow(GameWindowManager& windows, const XmlNode& element, const ResultFigures& figures,
                      bool wait) {
    Ref<ResultWindow> window = MakeRef<ResultWindow>(windows, figures);
    window->wait = wait;
    // Initialization runs before AddWindow, so a window that fails never reaches the manager or
    // the wait list.
    if (!window->InitFromElement(element))
        return false;
    windows.AddWindow(window.Get());
    if (wait)
        windows.AddWaitingWindow(window.Get());
    return true;
}

} // namespace banneret
