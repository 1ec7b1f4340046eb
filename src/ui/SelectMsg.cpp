/*
 * Builds and answers the event script's question balloons. InitFromElement filters and measures
 * the Com choices, and then lets the base layout call LayOutBelowText and ShiftBelowText to stack
 * and move them under the text. Mouse clicks map to a choice index through ChoiceAt; Choose sets
 * the flag, queues the Com's children and removes the window. GameWindowManager::OpenMessage
 * creates the window, adds it and registers it as waiting.
 */
#include "ui/SelectMsg.h"

#include <algorithm>

#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "ui/GameWindowManager.h"

namespace banneret {

SelectMsg::SelectMsg(WindowManager& manager) : MsgWindow(manager) {}

SelectMsg::~SelectMsg() = default;

bool SelectMsg::InitFromElement(const XmlNode& element) {
    XmlNodeList coms;
    coms.SelectNodes(element, "Com");
    // Any Com child makes the text optional, even when every choice is later filtered out.
    textRequired = coms.Count() == 0;
    if (!MsgWindow::InitFromElement(element))
        return false;
    WindowManager& manager = *Manager();
    const GameVariables* variables = manager.Host().variables;
    choices.clear();
    for (int32_t i = 0; i < coms.Count(); ++i) {
        XmlNode com = coms.Item(i);
        // A choice is kept only when its "on" flags test set and its "off" flags test clear;
        // without variables every choice is kept.
        if (variables && !(variables->Flags().TestFlags(com.GetAttrString("on"), true) &&
                           variables->Flags().TestFlags(com.GetAttrString("off"), false)))
            continue;
        MessageChoice choice;
        choice.caption = com.GetAttrString("msg");
        if (choice.caption.empty())
            continue;
        choice.flag = com.GetAttrString("flg");
        choice.element = com;
        // The measured size sets the row height and how wide the choice block has to be.
        Rect measured = manager.Fonts().MeasureText(UsedFont(), choice.caption);
        choice.captionWidth = measured.Width();
        choice.captionHeight = measured.Height();
        choices.push_back(std::move(choice));
    }
    // Layout runs after the choices exist, so the base layout's below-text hooks see them.
    LayOut();
    // The sound depends on the Com children, not on how many choices survived the filter.
    if (coms.Count() > 0)
        manager.PlaySound("question");
    return true;
}

void SelectMsg::LayOutBelowText(int32_t& blockWidth, int32_t& blockHeight) {
    if (choices.empty())
        return;
    int32_t width = blockWidth;
    for (const MessageChoice& choice : choices)
        width = std::max(width, choice.captionWidth);
    // For text 120 wide spanning 10..50 and choices 80 and 140 wide, 16 high: width 140, choices
    // at 54..70 and 70..86, block height 76.
    textRect.right = textRect.left + width;
    textRect.bottom += ChoiceGap;
    int32_t top = textRect.bottom;
    for (MessageChoice& choice : choices) {
        choice.rect = Rect::FromXYWH(textRect.left, top, width, choice.captionHeight);
        top = choice.rect.bottom;
    }
    blockWidth = width;
    blockHeight = top - textRect.top;
}

void SelectMsg::ShiftBelowText(int32_t dx, int32_t dy) {
    // The choice rectangles move with the text, so hit tests and drawing stay aligned.
    for (MessageChoice& choice : choices) {
        choice.rect.left += dx;
        choice.rect.right += dx;
        choice.rect.top += dy;
        choice.rect.bottom += dy;
    }
}

Result SelectMsg::RenderContents(Canvas& canvas, WindowManager& manager) {
    Result r = MsgWindow::RenderContents(canvas, manager);
    for (const MessageChoice& choice : choices) {
        Result drawn =
            manager.Fonts().DrawText(UsedFont(), choice.caption, choice.rect, TextFormat::Left, TextColor);
        // Every choice is still drawn after a failure; the last failure is returned.
        if (Failed(drawn))
            r = drawn;
    }
    return r;
}

int32_t SelectMsg::ChoiceAt(int32_t localX, int32_t localY) const {
    for (size_t i = 0; i < choices.size(); ++i) {
        const Rect& rc = choices[i].rect;
        if (localX >= rc.left && localX < rc.right && localY >= rc.top && localY < rc.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

Rect SelectMsg::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    int32_t index = ChoiceAt(localX, localY);
    return index < 0 ? Rect{} : choices[static_cast<size_t>(index)].rect;
}

std::vector<Rect> SelectMsg::KeyTargets(WindowManager&) {
    std::vector<Rect> targets;
    for (const MessageChoice& choice : choices)
        targets.push_back(choice.rect);
    return targets;
}

void SelectMsg::Choose(WindowManager& manager, size_t index) {
    // Copies: the chosen script may change this window.
    const XmlNode element = choices[index].element;
    const std::string flag = choices[index].flag;
    const WindowHost& host = manager.Host();
    // The flag is set before the choice's script runs, so the script sees it.
    if (!flag.empty() && host.variables)
        host.variables->Flags().SetFlag(flag, true);
    if (host.queueChildren)
        host.queueChildren(element);
    Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
}

bool SelectMsg::OnMouse(WindowManager& manager, InputState& input) {
    if (choices.empty() || hidden)
        return MsgWindow::OnMouse(manager, input);
    switch (input.kind) {
    case InputKind::LeftPress:
    case InputKind::LeftDouble: {
        // The reference keeps this window alive while Choose removes it from the manager.
        Ref<BaseWindow> keep(this);
        int32_t index = ChoiceAt(input.x - x, input.y - y);
        if (index >= 0)
            Choose(manager, static_cast<size_t>(index));
        // A click beside every choice is consumed too, so the question stays open.
        return true;
    }
    case InputKind::RightDouble:
        return true; // a question is answered, not dismissed
    default:
        return MsgWindow::OnMouse(manager, input);
    }
}

bool GameWindowManager::OpenMessage(Speaker* speaker, const XmlNode& element) {
    Ref<SelectMsg> message = MakeRef<SelectMsg>(*this);
    if (!message->InitFromElement(element))
        return false;
    message->SetSpeaker(speaker);
    AddWindow(message.Get());
    // Registered both as a window and as a waiting window.
    AddWaitingWindow(message.Get());
    return true;
}

} // namespace banneret
