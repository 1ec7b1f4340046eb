#pragma once
// Land types and move types: "Data/LandType.xml" numbers the land types (1..255) and names their
// textures; "Data/MovType.xml" says how fast and how safely each move type crosses each land type.
//
//   <LandType>
//     <Type type="grass" num="1"/>                land type number -> name
//     <Tex name="grass" path="Tex/Land/grass.png"/> name -> texture
//   </LandType>
//   <MovType>
//     <MoveType name="foot" speed="1" default="1">
//       <Mov name="forest" mov="0.5" dmg="1" unradar="1"/>
//     </MoveType>
//   </MovType>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/Result.h"

namespace banneret {

struct MoveEntry {
    float mov = 1.0f;     // walking factor
    float dmg = 1.0f;     // terrain damage factor
    bool unradar = false; // hides a unit of another side from searches and the minimap
};

struct MoveType {
    std::string name;
    float speed = 1.0f;
    std::array<MoveEntry, 256> entries{}; // by land type number
    const MoveEntry& Entry(int32_t landType) const { return entries[static_cast<uint8_t>(landType & 0xFF)]; }
};

class LandTypeTable {
public:
    static constexpr const char* LandTypePath = "Data/LandType.xml";
    static constexpr const char* MoveTypePath = "Data/MovType.xml";

    // Both files from the game folder.
    Result Load();
    // The land types (the table is emptied first). Problems go to the diagnostics sink.
    Result LoadLandTypes(const std::string& path);
    // The move types; land type names resolve through the land types read before.
    Result LoadMoveTypes(const std::string& path);

    // The name of a land type number; an unknown number gives the name of the smallest listed one
    // ("" when none is listed).
    std::string NameOf(int32_t number) const;
    // The number of a land type name; 0 when none has it.
    int32_t NumberOf(const std::string& name) const;
    // The texture of a land type name; an unknown name gives the path of the alphabetically first.
    std::string TexturePathOf(const std::string& name) const;
    // An empty or unknown name gives the default move type.
    const MoveType& MoveTypeOf(const std::string& name) const;
    const MoveType& DefaultMoveType() const { return defaultMove; }

    const std::map<int32_t, std::string>& Names() const { return names; }
    const std::map<std::string, std::string>& Textures() const { return textures; }
    const std::map<std::string, MoveType>& MoveTypes() const { return moves; }

private:
    std::map<int32_t, std::string> names;
    std::map<std::string, std::string> textures;
    std::map<std::string, MoveType> moves;
    MoveType defaultMove;
};

} // namespace banneret
