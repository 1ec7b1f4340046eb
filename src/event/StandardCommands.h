#pragma once
// The command handlers of the event language, registered by the event manager's constructor.
// Elements whose subsystem does not exist yet have no handler and are skipped like unknown ones.
namespace banneret {

class EventManager;

// "Event", "ChkFlg", "Choice", "List", "Rnd", "Param", "Command", "LoadEvent", "CallTrans".
void RegisterControlCommands(EventManager& manager);
// "UserData", "Mode", "Shop", "Sound", "Cache", "ZoomIn", "Msg", "Window".
void RegisterGameCommands(EventManager& manager);
// "Title", "Popup", "Powered", "Tutorial".
void RegisterWindowCommands(EventManager& manager);

} // namespace banneret
