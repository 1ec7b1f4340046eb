#pragma once
// The saved game: the content of the game variables in one little-endian binary file per slot
// ("Save/File%02d.Dat"). Version 1.1 is written; 1.0 (parties as eight fixed member entries) and
// any older 1.x or 0.x file (read as 1.1) are read; a newer file is refused.
//
//   u8 major, u8 minor, u16 0            version
//   296 bytes                            the persistent block (position, money, battle time, best
//                                        combo, global flag bits, 4 zero bytes)
//   i32 n, n bytes                       the stage text (n 0: no stage)
//   i32 v, v variable records            i32 name length, name, u16 tag (0 empty, 4 float: f32,
//                                        8 text: i32 length and the bytes)
//   i32 i, i x (i32 id, i32 count)       the inventory, ascending ids
//   party record                         the stock: i32 tactics, f32 escape, i32 n, n x 24-byte
//                                        member entries (name char[16], f32 x, f32 y)
//                                        (1.0: no n, always 8 entries)
//   i32 p, p party records               the parties, in order
//   i32 m, m x 256 bytes                 the owned persons, ascending person id
//   i32 h, h x 256 bytes                 the hidden persons, ascending person id
//
// Reading never trusts the file: every count and length is checked against the bytes left before
// anything is allocated, text fields are read bounded, non-finite numbers and unknown tactics make
// the file bad, money and item counts are clamped into their ranges. A game is read into a fresh
// store and replaces the running one only when the whole file was good; writing goes to a temporary
// file that replaces the slot only when every byte was written.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace banneret {

class BinaryFile;
class GameVariables;

class SaveFile {
public:
    static constexpr const char* SlotPathFormat = "Save/File%02d.Dat";
    static constexpr uint8_t WrittenMajor = 1;
    static constexpr uint8_t WrittenMinor = 1;
    static constexpr size_t PersistentSize = 296;
    static constexpr size_t PasonSize = 256;
    static constexpr size_t MemberEntrySize = 24;
    static constexpr int32_t FixedPartyEntries = 8; // the version 1.0 party form
    static constexpr uint16_t TagEmpty = 0;
    static constexpr uint16_t TagFloat = 4;
    static constexpr uint16_t TagText = 8;
    static constexpr int32_t MaxTactics = 3;

    // The map key of an owned person by its name; below 1 when the name is not registered.
    using PersonIdLookup = std::function<int32_t(std::string_view name)>;

    // What the header of a file said.
    struct Header {
        uint8_t major = 0;
        uint8_t minor = 0;
        bool hasStage = false; // a stage length above 0 was read
    };

    // "Save/File%02d.Dat" with the slot number.
    static std::string SlotPath(int32_t slot);

    // Writes the store as version 1.1 to `path` (through the path resolver). The folder of the file is
    // created when missing. The old file is replaced only when every write succeeded; otherwise it is
    // left as it was and the error returned.
    static Result Save(const GameVariables& store, const std::string& path);

    // The version, the persistent block and the stage of an open file into `store`: the store's time
    // stamp becomes the file's last-write time; a file newer than 1.1 is E_INVALIDARG before anything
    // else changes; then the store is cleared and the block and the stage read (a stage length of 0
    // or less leaves the stage as it was). E_FAIL for a short or bad header.
    static Result ReadHeader(BinaryFile& file, GameVariables& store, Header* header = nullptr);

    // The whole file into `store`, which should be a fresh store: it holds a partial state on failure.
    static Result Read(BinaryFile& file, GameVariables& store, const PersonIdLookup& personId,
                       Header* header = nullptr);

    // Loads the game of `path`: the file is read into a fresh store, and only when all of it was
    // good does `store` take over its saved state (the hidden persons included; the stage only when
    // the file has one). On any failure `store` is left untouched and the error returned. A person
    // record whose name `personId` does not know is left out (reported on stderr).
    static Result Load(GameVariables& store, const std::string& path, const PersonIdLookup& personId);

    // The label a slot list shows for a file: its stage text, or false when the file is missing, its
    // header cannot be read or it holds no stage. Safe on any thread.
    static bool ReadStageLabel(const std::string& path, std::string& label);
};

} // namespace banneret
