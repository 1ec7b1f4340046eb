#pragma once
// The frame pieces of every window: one of the skin images listed in the "Window" section of the
// system file, cut by the named rectangles of System/WindowTexture.xml:
//
//   <WindowTexture>
//     <Plane name="lt" x="0" y="0" w="12" h="12"/> ...   lt rt lb rb l r t b c
//   </WindowTexture>
#include <cstdint>
#include <map>
#include <string>

#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/Texture.h"

namespace banneret {

class RenderDevice;
class XmlNode;

class WindowSkin {
public:
    static constexpr const char* PiecesPath = "System/WindowTexture.xml";

    // The image list: the `path` of each File child of the "Window" section, numbered from 0.
    void Configure(const XmlNode& section);
    // Loads the image of skin `number` (an unknown number falls back to the first listed image).
    // E_FAIL with no images; the image's own failure when it cannot be loaded.
    Result Select(const RenderDevice* device, int32_t number);
    // Empties the pieces and reads them from `path`; the file's failure when it cannot be read.
    Result LoadPieces(const std::string& path = PiecesPath);
    // {x, y, x + w, y + h} of the piece, or all zero.
    Rect Find(const std::string& name) const;
    NineSlice Pieces() const { return NineSlice::FromNamed(pieces); }

    const std::map<int32_t, std::string>& Images() const { return images; }
    const Texture& Image() const { return texture; }
    int32_t Selected() const { return selected; }
    size_t PieceCount() const { return pieces.size(); }

private:
    std::map<int32_t, std::string> images;
    Texture texture;
    std::map<std::string, Rect> pieces;
    int32_t selected = -1;
};

} // namespace banneret
