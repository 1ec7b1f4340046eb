#pragma once
// The message window of the event script's "Msg" element: a balloon that may end in a list of
// choices, one per "Com" child:
//
//   <Msg msg="Join us?" face="Edith/smile">
//     <Com msg="Yes" flg="joined">...run when taken...</Com>
//     <Com msg="No" on="met" off="angry"/>      offered only while "met" is set and "angry" is not
//   </Msg>
//
// Choices stack under the text, as wide as the widest line. A left click on a choice sets its "flg"
// flag, queues the Com element's children for the event script and closes the window; a question
// cannot be dismissed any other way (a right double click does nothing). A message whose choices are
// all excluded by their flags closes like a plain one.
#include <cstdint>
#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "ui/MsgWindow.h"

namespace banneret {

struct MessageChoice {
    XmlNode element; // the Com element whose children run when the choice is taken
    Rect rect;       // window-local
    std::string caption;
    std::string flag;
    int32_t captionWidth = 0, captionHeight = 0;
};

class SelectMsg : public MsgWindow {
public:
    // Space between the text and the first choice.
    static constexpr int32_t ChoiceGap = 4;

    explicit SelectMsg(WindowManager& manager);
    ~SelectMsg() override;

    std::string TypeName() const override { return "SelectMsg"; }
    bool OnMouse(WindowManager& manager, InputState& input) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // The answers, top to bottom.
    std::vector<Rect> KeyTargets(WindowManager& manager) override;
    // The text is optional when the element has Com children. Plays "question" when it has.
    bool InitFromElement(const XmlNode& element) override;

    const std::vector<MessageChoice>& Choices() const { return choices; }

protected:
    void LayOutBelowText(int32_t& blockWidth, int32_t& blockHeight) override;
    void ShiftBelowText(int32_t dx, int32_t dy) override;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    // The index of the choice under the window-local point, or -1.
    int32_t ChoiceAt(int32_t localX, int32_t localY) const;
    void Choose(WindowManager& manager, size_t index);

    std::vector<MessageChoice> choices;
};

} // namespace banneret
