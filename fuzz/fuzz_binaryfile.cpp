// BinaryFile reads of a structure with counts, the way the game's binary files are read: every count
// and length checked against the bytes left before anything is allocated, every index against its
// table, and the previous state kept when the file is bad. What was read is written back through the
// atomic writer and must read back the same.
//
// The structure: "BNRT", u16 version, u8 flags; u32 name count, names as 32-byte text fields; u32
// record count, records of {i32 id, f32 weight, u16 name index, u32 blob length, blob}; u32 order
// count, u32 record indices.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/BinaryFile.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace banneret::fuzz::binaryfile {

namespace {

constexpr size_t kNameField = 32;
constexpr uint64_t kMinRecordSize = 4 + 4 + 2 + 4;

struct Record {
    int32_t id = 0;
    float weight = 0.0f;
    uint16_t nameIndex = 0;
    std::vector<uint8_t> blob;

    bool operator==(const Record& o) const {
        return id == o.id && std::memcmp(&weight, &o.weight, sizeof weight) == 0 &&
               nameIndex == o.nameIndex && blob == o.blob;
    }
};

struct Tables {
    uint16_t version = 0;
    uint8_t flags = 0;
    std::vector<std::string> names;
    std::vector<Record> records;
    std::vector<uint32_t> order;

    bool operator==(const Tables&) const = default;
};

// A failed read consumes nothing.
template <class Read> Result ReadChecked(BinaryFile& file, Read read) {
    const size_t before = file.Tell();
    const Result hr = read();
    if (Failed(hr))
        FUZZ_CHECK(file.Tell() == before, "a failed read moved the position");
    FUZZ_CHECK(file.Tell() <= file.Size(), "position beyond the end");
    return hr;
}

bool CheckCount(const BinaryFile& file, uint64_t count, uint64_t elementSize) {
    const bool ok = file.CheckCount(count, elementSize);
    const bool expected = elementSize == 0
                              ? count == 0
                              : static_cast<unsigned __int128>(count) * elementSize <= file.Remaining();
    FUZZ_CHECK(ok == expected, std::to_string(count) + " x " + std::to_string(elementSize) + " with " +
                                   std::to_string(file.Remaining()) + " left");
    return ok;
}

// A name is the field's text up to its first zero byte, read no further, with a character that the
// end of the field cut off dropped. Malformed bytes elsewhere are kept as they are.
void CheckName(std::string_view field, const std::string& name) {
    const std::string_view text = field.substr(0, std::min(field.find('\0'), field.size()));
    FUZZ_CHECK(text.substr(0, name.size()) == name, name);
    if (Utf8Valid(text))
        FUZZ_CHECK(name == text, name);
    else if (name.size() < text.size())
        FUZZ_CHECK(Utf8Valid(text.substr(name.size())) == false, name);
}

// `input` holds the file's bytes, for checking what the reads return.
Result ReadTables(BinaryFile& file, const uint8_t* input, Tables& out) {
    Tables t;
    char magic[4];
    if (Failed(ReadChecked(file, [&] { return file.Read(magic, sizeof magic); })) ||
        std::memcmp(magic, "BNRT", 4) != 0)
        return E_FAIL;
    if (Failed(ReadChecked(file, [&] { return file.ReadU16(t.version); })) ||
        Failed(ReadChecked(file, [&] { return file.ReadU8(t.flags); })))
        return E_FAIL;

    uint32_t count = 0;
    if (Failed(ReadChecked(file, [&] { return file.ReadU32(count); })) ||
        !CheckCount(file, count, kNameField))
        return E_FAIL;
    t.names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = file.Tell();
        std::string name;
        FUZZ_CHECK(Succeeded(ReadChecked(file, [&] { return file.ReadFixedText(name, kNameField); })),
                   "a counted name");
        CheckName(std::string_view(reinterpret_cast<const char*>(input + at), kNameField), name);
        t.names.push_back(std::move(name));
    }

    if (Failed(ReadChecked(file, [&] { return file.ReadU32(count); })) ||
        !CheckCount(file, count, kMinRecordSize))
        return E_FAIL;
    t.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Record r;
        uint32_t length = 0;
        if (Failed(ReadChecked(file, [&] { return file.ReadI32(r.id); })) ||
            Failed(ReadChecked(file, [&] { return file.ReadF32(r.weight); })) ||
            Failed(ReadChecked(file, [&] { return file.ReadU16(r.nameIndex); })) ||
            Failed(ReadChecked(file, [&] { return file.ReadU32(length); })))
            return E_FAIL;
        if (!std::isfinite(r.weight) || r.nameIndex >= t.names.size() || !CheckCount(file, length, 1))
            return E_FAIL;
        FUZZ_CHECK(Succeeded(ReadChecked(file, [&] { return file.ReadBytes(r.blob, length); })),
                   "a counted blob");
        FUZZ_CHECK(r.blob.size() == length, "blob length");
        t.records.push_back(std::move(r));
    }

    if (Failed(ReadChecked(file, [&] { return file.ReadU32(count); })) || !CheckCount(file, count, 4))
        return E_FAIL;
    t.order.resize(count);
    for (uint32_t& index : t.order) {
        FUZZ_CHECK(Succeeded(ReadChecked(file, [&] { return file.ReadU32(index); })), "a counted index");
        if (index >= t.records.size())
            return E_FAIL;
    }
    out = std::move(t);
    return S_OK;
}

Result WriteTables(const std::string& path, const Tables& t) {
    BinaryFile file;
    if (Failed(file.Create(path)))
        return E_FAIL;
    file.Write("BNRT", 4);
    file.WriteU16(t.version);
    file.WriteU8(t.flags);
    file.WriteU32(static_cast<uint32_t>(t.names.size()));
    for (const std::string& name : t.names)
        file.WriteFixedText(name, kNameField);
    file.WriteU32(static_cast<uint32_t>(t.records.size()));
    for (const Record& r : t.records) {
        file.WriteI32(r.id);
        file.WriteF32(r.weight);
        file.WriteU16(r.nameIndex);
        file.WriteU32(static_cast<uint32_t>(r.blob.size()));
        file.Write(r.blob.data(), r.blob.size());
    }
    file.WriteU32(static_cast<uint32_t>(t.order.size()));
    for (uint32_t index : t.order)
        file.WriteU32(index);
    return file.Commit();
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = WriteScratchFile("tables.bin", data, size);

    BinaryFile file;
    FUZZ_CHECK(file.Open(path) == S_OK && file.IsReading(), path);
    FUZZ_CHECK(file.Size() == size && file.Tell() == 0, "size " + std::to_string(file.Size()));

    // The whole file, as written.
    std::vector<uint8_t> all;
    FUZZ_CHECK(ReadChecked(file, [&] { return file.ReadBytes(all, size); }) == S_OK, "read all");
    FUZZ_CHECK(all.size() == size && (size == 0 || std::memcmp(all.data(), data, size) == 0), "content");
    uint8_t byte = 0;
    FUZZ_CHECK(ReadChecked(file, [&] { return file.ReadU8(byte); }) == E_FAIL, "read past the end");
    FUZZ_CHECK(file.Seek(size + 1) == E_INVALIDARG && file.Tell() == size, "seek past the end");
    FUZZ_CHECK(file.Seek(0) == S_OK && file.Remaining() == size, "seek to the start");

    // The structure; a bad file leaves the previous tables as they were.
    Tables previous;
    previous.version = 0xBEEF;
    previous.names = {"kept"};
    Tables tables = previous;
    const Result hr = ReadTables(file, data, tables);
    if (Failed(hr)) {
        FUZZ_CHECK(tables == previous, "a bad file changed the tables");
        return 0;
    }
    FUZZ_CHECK(file.Tell() <= size, "consumed more than the file");

    // Written back and read again: the same tables.
    const std::string copyPath = ScratchDir() + "/tables-copy.bin";
    FUZZ_CHECK(WriteTables(copyPath, tables) == S_OK, copyPath);
    BinaryFile copy;
    Tables again;
    FUZZ_CHECK(copy.Open(copyPath) == S_OK, copyPath);
    std::vector<uint8_t> copied;
    FUZZ_CHECK(copy.ReadBytes(copied, copy.Size()) == S_OK && copy.Seek(0) == S_OK, "reading the copy");
    FUZZ_CHECK(ReadTables(copy, copied.data(), again) == S_OK, "reading the copy");
    // A name that filled its whole field loses its last character: a written field keeps a zero.
    FUZZ_CHECK(again.names.size() == tables.names.size() && copy.Remaining() == 0, "the copy differs");
    for (size_t i = 0; i < tables.names.size(); ++i) {
        const std::string& name = tables.names[i];
        FUZZ_CHECK(name.rfind(again.names[i], 0) == 0, again.names[i] + " from " + name);
        if (name.size() < kNameField && Utf8Valid(name))
            FUZZ_CHECK(again.names[i] == name, again.names[i] + " from " + name);
    }
    again.names = tables.names;
    FUZZ_CHECK(again == tables, "the copy differs");
    return 0;
}

} // namespace banneret::fuzz::binaryfile
