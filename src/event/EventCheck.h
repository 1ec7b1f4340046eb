#pragma once
// What the data checker offers the event language while it checks an event file: each command
// checks its own element (the names it refers to, the children it runs) through this interface, so
// that a subsystem that brings a command also brings its rules, and the checker never reads event
// elements on its own.
#include <string>
#include <string_view>

namespace banneret {

class XmlNode;

class EventCheck {
public:
    virtual ~EventCheck() = default;
    // A problem at the element ("path:line: what").
    virtual void Report(const XmlNode& at, const std::string& what) = 0;
    // Each child element of `element` as a command of its own.
    virtual void CheckChildren(const XmlNode& element) = 0;
    // A command string written at `at`: a known verb, then the verb's own rules.
    virtual void CheckCommandString(const XmlNode& at, const std::string& text) = 0;
    // The event file named by the attribute exists ("=" references are not checked).
    virtual void CheckEventFile(const XmlNode& at, const char* attribute) = 0;
    // The face ("set" or "set/expression") named by the "face" attribute exists.
    virtual void CheckFace(const XmlNode& at) = 0;
    // Names the game defines; each answers true while the table it asks is not there to ask.
    virtual bool HasSound(std::string_view name) = 0;
    virtual bool HasMusic(std::string_view name) = 0;
    virtual bool HasWindowDefinition(std::string_view name) = 0;
    virtual bool HasPerson(std::string_view name) = 0;
    virtual bool HasJob(std::string_view name) = 0;
    // A picture: a system plane or a file.
    virtual bool HasPicture(std::string_view name) = 0;

    // The children of each "Com" answer of a message or balloon are commands.
    void CheckAnswers(const XmlNode& element);
    // Each name of a "/" list in the attribute passes `known` ("=" references are not checked);
    // `what` names the kind in the message.
    void CheckNameList(const XmlNode& at, const char* attribute, bool (EventCheck::*known)(std::string_view),
                       const std::string& what);
    // The "Member" children of the element name registered persons ("pason") and jobs ("job").
    void CheckMembers(const XmlNode& element);
};

} // namespace banneret
