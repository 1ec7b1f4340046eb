/*
 * Connects the land to the event language through two script commands and one command-string verb,
 * all registered by RegisterLandEvents. Each command runs through Execute and is validated through
 * Check. The verb has a runner and a checker that must accept the same words. None of them holds a
 * land: each call asks the LandAccess reference given at registration, so it acts on whichever
 * battle land, current land and camera exist at that moment.
 */
#include "land/LandCommands.h"

#include <memory>
#include <string>

#include "core/Number.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventManager.h"
#include "gfx/GraphicsDevice.h"
#include "land/EditableLand.h"
#include "land/InfomationWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

namespace {

// "Land": opens the battle's land (a ".lnd" file or a size text), bounds the camera to it when
// it is shown, and looks at ("x", "y"), or at its centre when both are 0.
class LandCommand final : public EventCommand {
public:
    explicit LandCommand(LandAccess& access) : access(access) {}
    const char* Name() const override { return "Land"; }

    // Always returns true, even without a battle land or camera or when the open fails, so a
    // missing land never stops the event script.
    bool Execute(const XmlNode& element, EventContext& context) override {
        (void)context;
        EditableLand* land = access.BattleLand();
        if (!land)
            return true;
        land->Open(element.GetAttrString("path")); // a failure is reported by the land; the old one stays
        GraphicsDevice* camera = access.Camera();
        if (!camera)
            return true;
        // The bounds come from the battle land, so they are set only while that land is the one
        // shown; otherwise the camera keeps the bounds of the land on screen.
        if (access.BattleLandIsCurrent())
            SetCameraBounds(*camera, *land);
        glm::vec3 at(element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f);
        // Both coordinates at 0 (or absent) means "look at the centre"; a real target at the
        // origin is therefore not reachable through this command.
        if (at.x == 0 && at.y == 0)
            at = land->Centre();
        // The target sits on the ground surface, so a point outside the land gets height 0 from
        // HeightAt.
        at.z = land->HeightAt(at.x, at.y);
        camera->SetTarget(at.x, at.y, at.z);
        return true;
    }

    void Check(const XmlNode& element, EventCheck& check) const override {
        const std::string path = element.GetAttrString("path");
        // Only ".lnd" paths are looked up on disk; a path starting with '=' or holding a size text
        // passes unchecked.
        if (path.empty())
            check.Report(element, "a Land needs a \"path\": a land file or a size text");
        else if (path[0] != '=' && path.find(".lnd") != std::string::npos && !FileExists(path))
            check.Report(element, "land file \"" + path + "\" not found");
    }

private:
    LandAccess& access;
};

// "Poly": places or removes a terrain object on the current land.
class PolyCommand final : public EventCommand {
public:
    explicit PolyCommand(LandAccess& access) : access(access) {}
    const char* Name() const override { return "Poly"; }

    bool Execute(const XmlNode& element, EventContext& context) override {
        (void)context;
        Land* land = access.CurrentLand();
        // False when no land is shown or AddObject rejects the element, unlike "Land", which never
        // fails.
        return land && land->AddObject(element);
    }

    void Check(const XmlNode& element, EventCheck& check) const override {
        // A delete names no model, so there is nothing to look up.
        if (element.GetAttrString("type") == "delete")
            return;
        const std::string name = element.GetAttrString("name");
        if (name.empty())
            check.Report(element, "a Poly needs the \"name\" of a model");
        else if (name[0] != '=' && !FileExists("Poly/" + name + ".xml"))
            check.Report(element, "model \"" + name + "\" not found (Poly/" + name + ".xml)");
    }

private:
    LandAccess& access;
};

// Missing tokens read as one static empty string, so callers can hold the returned reference and
// compare it without size checks.
const std::string& Token(const CommandTokens& tokens, size_t i) {
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

bool LandEditVerb(LandAccess& access, const CommandTokens& tokens) {
    EditableLand* land = access.BattleLand();
    if (!land)
        return false;
    // Token 0 is the verb itself; the editor word is token 1 and its arguments follow.
    const std::string& word = Token(tokens, 1);
    if (word == "edit") {
        land->SetTool(EditableLand::Edit);
        return true;
    }
    if (word == "chip") {
        // A missing or non-numeric number token becomes whatever LeadingInt gives for that text,
        // and a missing name becomes "".
        land->SelectChip(LeadingInt(Token(tokens, 2)), Token(tokens, 3));
        return true;
    }
    if (word == "hight") {
        land->SelectHeight();
        return true;
    }
    if (word == "paint") {
        land->SetTool(EditableLand::Paint);
        return true;
    }
    if (word == "save")
        return Succeeded(land->Save(land->Path()));
    if (word == "load") {
        // The path is copied first: LandMesh::Open clears the land's own path in Reset before
        // assigning the new one, so passing a reference to Path() would assign an emptied string.
        const std::string path = land->Path();
        return Succeeded(land->Open(path));
    }
    if (word == "rndhight") {
        land->RandomHeights(LeadingInt(Token(tokens, 2)), LeadingInt(Token(tokens, 3)));
        return true;
    }
    // An unknown word returns false, as does the absence of a battle land.
    return false;
}

void CheckLandEditVerb(const CommandTokens& tokens, const XmlNode& at, EventCheck& check) {
    // Must list exactly the words LandEditVerb handles, or the check and the run disagree.
    static const char* const words[] = {"edit", "chip", "hight", "paint", "save", "load", "rndhight"};
    const std::string& word = Token(tokens, 1);
    for (const char* w : words)
        if (word == w)
            return;
    check.Report(at, "\"landedit\" has no word \"" + word + "\"");
}

} // namespace

void SetCameraBounds(GraphicsDevice& camera, const Land& land) {
    const AttributeGrid& a = land.Attributes();
    camera.SetBounds(a.x0, a.y0, a.x1, a.y1);
}

WindowTypeScope RegisterLandEvents(EventManager& events, LandAccess& access) {
    events.Register(std::make_unique<LandCommand>(access));
    events.Register(std::make_unique<PolyCommand>(access));
    // The lambda captures `access` by reference, so it has to outlive every later dispatch of
    // "landedit".
    events.RegisterVerb("landedit", {[&access](const CommandTokens& tokens, EventContext&) {
                                         return LandEditVerb(access, tokens);
                                     },
                                     CheckLandEditVerb});
    return WindowTypeScope(InfomationWindow::Type,
                           [&access] { return Ref<BaseWindow>(MakeRef<InfomationWindow>(access)); });
}

} // namespace banneret
