#pragma once
// The saved game: the content of the game variables in one little-endian binary file per slot
// ("Save/File%02d.Dat"). Version 1.2 is written; 1.1 (1.2 without the checksum), 1.0 (parties as
// eight fixed member entries) and any older 0.x file (read as 1.1) are read; a newer file is refused.
//
//   u8 major, u8 minor, u16 0            version
//   296 bytes                            the persistent block (position, money, battle time, best
//                                        combo, global flag bits, u32 seconds in play; files
//                                        written before the play time was kept hold 0 there)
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
//   u32 crc                              (1.2) CRC-32 of every byte before it
//
// Reading never trusts the file: every count and length is checked against the bytes left before
// anything is allocated, text fields are read bounded; a checksum that does not match, non-finite
// numbers, unknown tactics, names with control characters, more parties, members or stock than the
// game's limits, levels outside 1 .. maxlev, item ids that the catalogue does not hold, and bytes
// after the end of a 1.1 or 1.2 file make the file bad; money and item counts are clamped into their
// ranges. Every refusal says why. A game is read into a fresh
// store and replaces the running one only when the whole file was good; writing goes to a temporary
// file that replaces the slot only when every byte was written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace banneret {

class BinaryFile;
class GameVariables;
class ItemLookup;

// What a saved game may hold, from the running game's settings; 0 (or no catalogue) leaves that part
// unchecked.
struct SaveLimits {
    int32_t maxPaty = 0;   // parties
    int32_t maxMember = 0; // members in one party
    int32_t maxStock = 0;  // members in the stock
    int32_t maxLevel = 0;  // a person's level
    const ItemLookup* items = nullptr;
};

class SaveFile {
public:
    static constexpr const char* SlotPathFormat = "Save/File%02d.Dat";
    static constexpr uint8_t WrittenMajor = 1;
    static constexpr uint8_t WrittenMinor = 2;
    static constexpr int32_t MaxTextBytes = 1 << 20; // a stage, a variable's name or text (as scripts)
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

    using Limits = SaveLimits;

    // "Save/File%02d.Dat" with the slot number.
    static std::string SlotPath(int32_t slot);

    // Writes the store as version 1.2 to `path` (through the path resolver). The folder of the file is
    // created when missing. The old file is replaced only when every write succeeded; otherwise it is
    // left as it was and the error returned, with the reason in `why`.
    static Result Save(const GameVariables& store, const std::string& path, std::string* why = nullptr);
    // Whether a save to `path` can start: the slot is a regular file or nothing, and its folder (made
    // when missing) takes a new file. Nothing is written; `why` says what is wrong.
    static Result CheckWritable(const std::string& path, std::string* why = nullptr);

    // The version, the persistent block and the stage of an open file into `store`: the store's time
    // stamp becomes the file's last-write time; a file newer than 1.1 is E_INVALIDARG before anything
    // else changes; then the store is cleared and the block and the stage read (a stage length of 0
    // or less leaves the stage as it was). A 1.2 file's checksum is checked first. E_FAIL for a short,
    // damaged or bad header; `why` says what is wrong.
    static Result ReadHeader(BinaryFile& file, GameVariables& store, Header* header = nullptr,
                             std::string* why = nullptr);

    // The whole file into `store`, which should be a fresh store: it holds a partial state on failure.
    static Result Read(BinaryFile& file, GameVariables& store, const PersonIdLookup& personId,
                       Header* header = nullptr, const Limits& limits = {}, std::string* why = nullptr);

    // Loads the game of `path`: the file is read into a fresh store, and only when all of it was
    // good does `store` take over its saved state (the hidden persons included; the stage only when
    // the file has one). On any failure `store` is left untouched and the error returned. A person
    // record whose name `personId` does not know is left out (reported on stderr). `why` says what is
    // wrong with a file that is refused.
    static Result Load(GameVariables& store, const std::string& path, const PersonIdLookup& personId,
                       const Limits& limits = {}, std::string* why = nullptr);

    // What a slot list shows of a saved game, from the header of its file.
    struct Summary {
        std::string stage;                             // the stage text ("" when the file has none)
        std::string position;                          // the place the marker last reached
        std::chrono::system_clock::time_point saved{}; // the file's last-write time
        uint32_t playSeconds = 0;
    };
    // The summary of a file; false when it is missing or its header cannot be read. Safe on any
    // thread.
    static bool ReadSummary(const std::string& path, Summary& summary);
};

} // namespace banneret
