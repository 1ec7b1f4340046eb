#include "event/StandardCommands.h"

namespace banneret {

void RegisterGameCommands(EventManager& manager) {
    (void)manager;
}

} // namespace banneret
