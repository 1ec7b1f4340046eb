#pragma once
// One person on a card: "Discharge" shows an owned person (named by a text argument) with a button
// that dismisses it; "Employ" shows a candidate for hire with its price, a button that hires it and
// "next", which draws another candidate (so does the flag argument).
//
// Planes: "img" (portrait), "level", "name", "job", "accept"; "Employ" also "money" and "next".
#include <cstdint>
#include <string>

#include "game/Pason.h"
#include "ui/BaseWindow.h"

namespace banneret {

class PersonCardWindow : public BaseWindow {
public:
    static constexpr const char* Type = "Discharge";

    PersonCardWindow();
    std::string TypeName() const override { return Type; }
    // A text naming an owned person shows it; anything else is refused.
    bool Command(const WindowArgument& argument) override;
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    // The button: "click", then Accept; the window closes when it succeeded.
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // Dismisses the person (a main person is refused with "dontdischage").
    virtual bool Accept();
    bool HasPerson() const { return person.name[0] != '\0'; }
    const Pason& Person() const { return person; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    void DrawCard(Canvas& canvas, WindowManager& manager);

    WindowManager* owner = nullptr;
    Pason person;
    Rect acceptRect;
    std::string acceptLabel;
};

class EmployWindow : public PersonCardWindow {
public:
    static constexpr const char* Type = "Employ";

    EmployWindow();
    std::string TypeName() const override { return Type; }
    // The flag draws a new candidate; anything else is refused.
    bool Command(const WindowArgument& argument) override;
    bool MatchArgument(const WindowArgument&) const override { return true; }
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // Shows the reserve, then hires the candidate ("stockover", "poormoney").
    bool Accept() override;
    // Draws another candidate ("click"); false (nothing changes) when none can be had.
    bool NextCandidate();
    int32_t Price() const;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    // The recruiting behind NextCandidate, without asking for a new rendering.
    bool DrawCandidate();

    Rect nextRect;
    bool wantsCandidate = false;
};

} // namespace banneret
