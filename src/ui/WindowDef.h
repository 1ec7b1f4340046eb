#pragma once
// One window layout of System/WindowDefine.xml:
//
//   <WindowDefine>
//     <Window name="MsgBase" x="50" y="90" w="480" h="120">   x, y: percent of the free screen space
//       <Plane name="text" x="16" y="12" w="448" h="96"/>      window-local pixels
//     </Window>
//     <Window name="Msg" base="MsgBase" w="480" h="96"/>      plane look-ups that miss go on in the base
//   </WindowDefine>
//
// A `base` names an earlier definition; an unknown or later name gives no base. A later definition
// with an existing name replaces it (windows and definitions that based on the old one keep it).
#include <cstdint>
#include <map>
#include <string>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "data/XmlNode.h"
#include "gfx/Canvas.h"

namespace banneret {

class WindowDef : public RefCounted {
public:
    using Map = std::map<std::string, Ref<WindowDef>>;

    XmlNode node;
    std::string name;
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::map<std::string, Rect> planes;
    Ref<WindowDef> base;

    // The plane here or along the base chain; false (and `out` empty) when none has it.
    bool FindPlane(const std::string& plane, Rect& out) const;

    // Reads the Window children of `root` into `definitions` (kept entries stay unless replaced).
    // Returns the number of definitions read.
    static int32_t ReadAll(const XmlNode& root, Map& definitions);
    // The same for the file at `path`; the file's own failure when it cannot be read.
    static Result LoadFile(const std::string& path, Map& definitions);
};

} // namespace banneret
