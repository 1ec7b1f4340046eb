/*
 * Resolves a message element's speaker by passing its "name" and "id" attributes to the
 * application's lookup.
 */
#include "event/CommandArgs.h"

#include "data/XmlNode.h"
#include "event/EventContext.h"

namespace banneret {

Ref<Speaker> SpeakerOf(const XmlNode& element, EventContext& context) {
    if (!context.app)
        return {};
    // The third argument tells the lookup whether "id" was given at all.
    return context.app->FindSpeaker(element.GetAttrString("name"), element.GetAttrInt("id"),
                                    element.HasAttr("id"));
}

} // namespace banneret
