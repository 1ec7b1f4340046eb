// Writes a land file from a creation spec, with optional random hills, through the game's own land
// writer; the land types come from the game folder, so the triangles carry the names the game draws
// them with: make_land GAME_DIR SPEC OUT.lnd [SEED HILLS]. The world map's land is made with
//   banneret-makeland game World/40/30 game/Land/World.lnd 11 60
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Paths.h"
#include "core/Random.h"
#include "land/EditableLand.h"
#include "land/LandTypeTable.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s GAME_DIR SPEC OUT.lnd [SEED HILLS]\n", argv[0]);
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[3]).string();
    banneret::SetGameRoot(argv[1]);
    banneret::LandTypeTable types;
    if (banneret::Failed(types.LoadLandTypes(banneret::LandTypeTable::LandTypePath))) {
        std::fprintf(stderr, "%s: the land types cannot be read\n", banneret::LandTypeTable::LandTypePath);
        return 1;
    }
    banneret::LandServices services;
    services.types = &types;
    banneret::EditableLand land;
    land.Initialise(nullptr);
    land.SetServices(services);
    if (banneret::Failed(land.Open(argv[2]))) {
        std::fprintf(stderr, "%s: not a creation spec (name/cells/rows[/w[/h]])\n", argv[2]);
        return 1;
    }
    if (argc == 6) {
        banneret::Random::Seed(static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
        const int hills = std::atoi(argv[5]);
        land.RandomHeights(hills, hills);
    }
    if (banneret::Failed(land.Save(out))) {
        std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}
