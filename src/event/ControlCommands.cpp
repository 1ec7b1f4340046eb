#include "event/StandardCommands.h"

namespace banneret {

void RegisterControlCommands(EventManager& manager) {
    (void)manager;
}

} // namespace banneret
