#pragma once
// The fuzz entry functions, one per reader of outside input. Each takes one input of any bytes,
// feeds it to the reader, checks what the reader promises about its result, and returns 0. A broken
// promise ends in banneret::fuzz::Fail; memory and undefined-behaviour errors are caught by the
// sanitizers. fuzz/CMakeLists.txt makes one libFuzzer program of each; the regression test
// (tests/fuzz_regress) replays the stored inputs of every target through the same functions.
#include <cstddef>
#include <cstdint>

namespace banneret::fuzz {

// XML text given to XmlNode::LoadText: the first line is an XPath expression, the rest the document.
namespace xml {
int FuzzOne(const uint8_t* data, size_t size);
}
// An XML file read by XmlNode::Load, so that its declared encoding applies (Shift_JIS included).
namespace xml_file {
int FuzzOne(const uint8_t* data, size_t size);
}
// Text given to the number converter.
namespace number {
int FuzzOne(const uint8_t* data, size_t size);
}
// A data path resolved against a small game folder.
namespace paths {
int FuzzOne(const uint8_t* data, size_t size);
}
// A binary file of counted tables read through BinaryFile.
namespace binaryfile {
int FuzzOne(const uint8_t* data, size_t size);
}
// Bytes received on the control socket.
namespace control {
int FuzzOne(const uint8_t* data, size_t size);
}
// A replay file.
namespace replay {
int FuzzOne(const uint8_t* data, size_t size);
}
// Command strings, one a line, split and run on a store of game variables alone.
namespace command {
int FuzzOne(const uint8_t* data, size_t size);
}
// A whole event file run by the event manager; another file loads it twice, so recursion is near.
namespace event {
int FuzzOne(const uint8_t* data, size_t size);
}
// A save file loaded into a running game, saved again and loaded once more.
namespace save {
int FuzzOne(const uint8_t* data, size_t size);
}

// A WAV file of a sound effect.
namespace wave {
int FuzzOne(const uint8_t* data, size_t size);
}
// A Standard MIDI File of the music.
namespace midi {
int FuzzOne(const uint8_t* data, size_t size);
}
// A binary model cache ("Poly/<name>.poly").
namespace poly {
int FuzzOne(const uint8_t* data, size_t size);
}
// A picture file (PNG, JPEG, BMP) read by the texture loader: sizes in headers and files cut short.
namespace image {
int FuzzOne(const uint8_t* data, size_t size);
}
// The actions of a character set document.
namespace chara {
int FuzzOne(const uint8_t* data, size_t size);
}
// A land file ("Land/<name>.lnd").
namespace land {
int FuzzOne(const uint8_t* data, size_t size);
}
// A unit logic file ("Logic/<name>.xml") stepped on a unit.
namespace logic {
int FuzzOne(const uint8_t* data, size_t size);
}

} // namespace banneret::fuzz
