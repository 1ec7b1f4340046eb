/*
 * Shared checks that event commands call on the data checker. These walk the children of a
 * message's "Com" answers as commands, and test each name of a slash-separated attribute against
 * one of the checker's registered-name tables.
 */
#include "event/EventCheck.h"

#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

void EventCheck::CheckAnswers(const XmlNode& element) {
    XmlNodeList answers;
    if (Succeeded(answers.SelectNodes(element, "Com")))
        for (int32_t i = 0; i < answers.Count(); ++i)
            CheckChildren(answers.Item(i));
}

void EventCheck::CheckNameList(const XmlNode& at, const char* attribute,
                               bool (EventCheck::*known)(std::string_view), const std::string& what) {
    const std::string text = at.GetAttrString(attribute);
    // An empty attribute leaves nothing to check. A leading '=' makes it a variable reference that
    // only resolves at run time.
    if (text.empty() || text[0] == '=')
        return;
    // Empty pieces are skipped, and each unknown name gets a report of its own.
    for (std::string_view name : SplitSlash(text))
        if (!name.empty() && !(this->*known)(name))
            Report(at, what + " \"" + std::string(name) + "\" is not registered");
}

void EventCheck::CheckMembers(const XmlNode& element) {
    XmlNodeList members;
    if (Failed(members.SelectNodes(element, "Member")))
        return;
    for (int32_t i = 0; i < members.Count(); ++i) {
        const XmlNode member = members.Item(i);
        // "pason" is the attribute's spelling in event files; the report still calls the kind
        // "person".
        CheckNameList(member, "pason", &EventCheck::HasPerson, "person");
        CheckNameList(member, "job", &EventCheck::HasJob, "job");
    }
}

} // namespace banneret
