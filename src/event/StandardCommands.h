#pragma once
// The command handlers of the event language, registered by the event manager's constructor.
// Elements whose subsystem does not exist yet have no handler and are skipped like unknown ones.
namespace banneret {

class EventCheck;
class EventManager;
class XmlNode;

// "Event", "ChkFlg", "Choice", "List", "Rnd", "Param", "Command", "LoadEvent", "CallTrans".
void RegisterControlCommands(EventManager& manager);
// "UserData", "Mode", "Shop", "Sound", "Cache", "ZoomIn", "Msg", "Window".
void RegisterGameCommands(EventManager& manager);
// "Title", "Popup", "Powered", "Tutorial".
void RegisterWindowCommands(EventManager& manager);
// The rules of one menu item ("Plane" of a "Window" element or of a menu definition) for the data
// checker: its event file, its command string and its picture.
void CheckMenuItem(const XmlNode& item, EventCheck& check);
// The "Delay" event object (the watchers of other subsystems come with them).
void RegisterDelayObject(EventManager& manager);
// The command-string verbs "window", "data", "ex", "param", "tutorial".
void RegisterStandardVerbs(EventManager& manager);

} // namespace banneret
