/*
 * Adds the world map's commands, event object and verb to an event manager, each holding a
 * reference to one WorldView. AddLine and the world verb change the view directly. Rnd and each
 * House watcher test the arrival roll that WorldView::Arrive sets. RegisterWorldEvents attaches
 * the view to the manager before registering anything, so the view can reach the context's clock,
 * camera and variables.
 */
#include "world/WorldEvents.h"

#include <memory>
#include <string>

#include "core/Number.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "world/WorldView.h"

namespace banneret {

namespace {

// "AddLine": a road joins the houses "pos1" and "pos2", and both show.
class AddLineCommand final : public EventCommand {
public:
    explicit AddLineCommand(WorldView& world) : world(world) {}
    const char* Name() const override { return "AddLine"; }
    // The command reports the result of WorldView::Connect, which is false for an unknown house or
    // for the same house twice.
    bool Execute(const XmlNode& element, EventContext&) override {
        return world.Connect(element.GetAttrString("pos1"), element.GetAttrString("pos2"));
    }
    // The check finds only missing names; unknown houses show up only when the command runs.
    void Check(const XmlNode& element, EventCheck& check) const override {
        if (element.GetAttrString("pos1").empty() || element.GetAttrString("pos2").empty())
            check.Report(element, "an AddLine needs two houses, \"pos1\" and \"pos2\"");
    }

private:
    WorldView& world;
};

// "Rnd": with "monster", the children run when the arrival roll allows it; otherwise with a chance of
// "p" percent.
class RndCommand final : public EventCommand {
public:
    explicit RndCommand(WorldView& world) : world(world) {}
    const char* Name() const override { return "Rnd"; }
    // The children run only when this returns true, which also needs at least one child to have
    // run.
    bool Execute(const XmlNode& element, EventContext& context) override {
        // A nonzero "monster" is passed to ArrivalRollBelow, where a negative value asks whether a
        // roll is held and the journey is over.
        if (const int32_t monster = element.GetAttrInt("monster"); monster != 0) {
            if (!world.ArrivalRollBelow(monster))
                return false;
        } else if (Rand() % 100 >= element.GetAttrInt("p")) {
            // Rand() % 100 gives 0..99, so "p" = 30 runs the children for rolls 0..29, about 30 in
            // 100; a missing "p" reads as 0 and never runs them.
            return false;
        }
        return context.events->ExecuteChildren(element) > 0;
    }

private:
    WorldView& world;
};

// One "House" watcher: while the marker is at its house and the roll allows, its children run as a
// choice; a child that answers uses the roll up. It stays until the mode changes.
class HouseWatch final : public EventObjectInstance {
public:
    HouseWatch(WorldView& world, const XmlNode& element, std::string name, int32_t rnd)
        : world(world), element(element), name(std::move(name)), rnd(rnd) {}

    // Runs on each check by the event manager while the marker stands at the named house. The
    // children are tried in order, and the first one that runs ends the loop and clears the roll,
    // so each arrival fires at most one child.
    bool Check(EventContext& context) override {
        // `name` is compared with the view's location, which Arrive and SetLocation set, so the
        // watcher fires only after the marker has reached or been placed at the house.
        if (world.Location() != name || !world.ArrivalRollBelow(rnd) || !context.events)
            return false;
        XmlNodeList children;
        if (Failed(children.ChildNodes(element)))
            return false;
        for (int32_t i = 0; i < children.Count(); ++i) {
            XmlNode child;
            if (Succeeded(children.Item(i, child)) && context.events->ExecuteElement(child)) {
                world.ClearArrivalRoll();
                break;
            }
        }
        // False on every path; the watcher does its work as a side effect of this check.
        return false;
    }

private:
    WorldView& world;
    XmlNode element;
    std::string name;
    int32_t rnd;
};

class HouseObject final : public EventObject {
public:
    // Larger than any roll Arrive makes (0..99), so a House with no "rnd" passes the roll test
    // whenever a roll is held.
    static constexpr int32_t AlwaysRoll = 200;

    explicit HouseObject(WorldView& world) : world(world) {}
    const char* Name() const override { return "House"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        const std::string name = element.GetAttrString("name");
        if (name.empty())
            return false;
        // A missing or zero "rnd" means AlwaysRoll; any other value, negative included, goes to
        // ArrivalRollBelow unchanged.
        int32_t rnd = element.GetAttrInt("rnd");
        if (rnd == 0)
            rnd = AlwaysRoll;
        // Each executed "House" element starts its own watcher, which keeps the element and its
        // children for later checks.
        return Start(MakeRef<HouseWatch>(world, element, name, rnd), context);
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        if (element.GetAttrString("name").empty())
            check.Report(element, "a House needs the \"name\" of a house of the world map");
        check.CheckChildren(element);
    }

private:
    WorldView& world;
};

// An index past the end gives an empty string, so a short command string compares as an unknown or
// empty word instead of reading out of range.
const std::string& Token(const CommandTokens& tokens, size_t i) {
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

// tokens[1] chooses the action, and later tokens are its arguments; for "stay" the result is only
// the answer to whether the marker is staying.
bool WorldVerb(WorldView& world, const CommandTokens& tokens) {
    const std::string& word = Token(tokens, 1);
    if (word == "stop")
        return world.StopTravel();
    if (word == "locale")
        return world.SetLocation(Token(tokens, 2));
    if (word == "move")
        return world.TravelTo(Token(tokens, 2));
    if (word == "stay")
        return world.IsStaying();
    if (word == "zoom")
        return world.SetZoom(LeadingFloat(Token(tokens, 2)));
    if (word == "main")
        return world.SetMarkerCharacter(Token(tokens, 2));
    // The tokens from index 2 on are joined with "/": "world land a b" opens "a/b". The current
    // path answers true without opening the land again.
    if (word == "land") {
        std::string path;
        for (size_t i = 2; i < tokens.size(); ++i)
            path += (i > 2 ? "/" : "") + tokens[i];
        if (path == world.LandPath())
            return true;
        return Succeeded(world.ChangeLand(path));
    }
    return false;
}

// Checks only the word at index 1 against the seven names that WorldVerb handles; the arguments
// are not checked.
void CheckWorldVerb(const CommandTokens& tokens, const XmlNode& at, EventCheck& check) {
    static const char* const words[] = {"stop", "locale", "move", "stay", "zoom", "main", "land"};
    const std::string& word = Token(tokens, 1);
    for (const char* w : words)
        if (word == w)
            return;
    check.Report(at, "\"world\" has no word \"" + word + "\"");
}

} // namespace

void RegisterWorldEvents(EventManager& events, WorldView& world) {
    // The view is attached before the commands are registered, so it already sees the manager's
    // context when any of them runs.
    world.Attach(&events);
    events.Register(std::make_unique<AddLineCommand>(world));
    events.Register(std::make_unique<RndCommand>(world));
    events.RegisterObject(std::make_unique<HouseObject>(world));
    events.RegisterVerb(
        "world", {[&world](const CommandTokens& tokens, EventContext&) { return WorldVerb(world, tokens); },
                  CheckWorldVerb});
}

} // namespace banneret
