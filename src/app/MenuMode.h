#pragma once
// Mode -1: the title and the menus. Only the windows are drawn; nothing runs under them.
#include "ui/GameMode.h"

namespace banneret {

class MenuMode final : public GameMode {};

} // namespace banneret
