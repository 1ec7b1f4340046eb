#pragma once
// What event commands read from their elements beyond plain attributes. The leading numbers of
// command-string tokens and the position texts are read by core/Number.
#include "core/Number.h"
#include "core/RefCounted.h"
#include "ui/Speaker.h"

namespace banneret {

class XmlNode;
struct EventContext;

// The unit a message element ("Msg", "Popup") points at: the first unit named by "name", else the
// unit "id"; none without an application or when nothing matches.
Ref<Speaker> SpeakerOf(const XmlNode& element, EventContext& context);

} // namespace banneret
