#pragma once
// 2D drawing of textured quads in pixel coordinates onto a render-target texture or the back buffer.
//
// A canvas lives for one drawing pass: Begin, any number of draws, End (the destructor ends an
// unended pass). Begin saves the device states it changes and sets its own: no depth or stencil
// test, no culling, lighting on with ambient 0 (so the material's emissive colour is the drawn colour
// and its alpha the opacity), no fog, transparent border addressing, and a screen transform that
// maps target pixels to clip space with y down. A vertex at pixel (x, y) lands at
// (x + adjust, y + adjust), where adjust is the display "adjust" setting. On this device pixel
// centres lie at +0.5, so with adjust 0 a quad drawn at whole pixels covers exactly those pixels and
// each texel lands on one pixel.
//
// Quads are transformed to target pixels on the CPU, so quads that share a texture and a colour can
// go out in one draw: a nine-piece frame is one draw, a line of outlined text is one draw. Single
// quads go out at once; batches go out at the end of the operation that made them.
//
// Filtering and alpha blending are whatever the device state holds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Result.h"
#include "gfx/DisplaySettings.h"
#include "gfx/PlaneList.h"
#include "gfx/RenderDevice.h"
#include "gfx/Texture.h"

namespace banneret {

// {left, top, right, bottom}; right and bottom are outside.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // From the x, y, w, h of data files.
    static Rect FromXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, x + w, y + h}; }
    bool operator==(const Rect&) const = default;
};

// Position plus one texture coordinate set (20 bytes).
struct QuadVertex {
    float x, y, z, u, v;
};

// Position, a colour (0xAARRGGBB) and one texture coordinate set: text, whose colour is its own and
// not the canvas's.
struct ColorQuadVertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
};

class Canvas {
public:
    Canvas();
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Restores the saved states and the previous target. S_FALSE when nothing was begun.
    virtual Result End();
    // Clears the whole target to transparent black.
    virtual Result Clear();
    // The tint and fade of every following quad (material diffuse and emissive). Returns the base
    // colour (opaque white) for the caller to restore with.
    virtual Color4 SetColor(float r, float g, float b, float a);
    // Begins drawing into `target` (a render-target texture), or into the back buffer for nullptr.
    // When the target cannot be bound, managed textures are discarded and it is tried once more.
    virtual Result Begin(RenderDevice* device, DeviceTexture* target);
    Result BeginBackBuffer(RenderDevice* device) { return Begin(device, nullptr); }

    Color4 SetColor(const Color4& c) { return SetColor(c.r, c.g, c.b, c.a); }
    // Clears the whole target to `argb`; E_POINTER without a device.
    Result ClearTo(uint32_t argb);

    // The whole texture from (0, 0) to its real size, through `m` (quad pixels to target pixels).
    // S_FALSE for an empty texture.
    Result DrawTexture(const Texture& texture, const Matrix& m);
    // A quad of `src`'s size from (0, 0) showing `src` (texture pixels), through `m`. S_FALSE for a
    // texture of zero size or an empty rectangle.
    Result DrawTextureRect(const Texture& texture, const Matrix& m, const Rect& src);
    // `src` (default: the image part of the texture, without the padding of square textures)
    // unscaled at (x, y).
    Result DrawAt(const Texture& texture, float x, float y);
    Result DrawAt(const Texture& texture, float x, float y, const Rect& src);
    // `src` scaled into `dst`. S_FALSE when `src` has no width or height.
    Result DrawStretched(const Texture& texture, const Rect& src, const Rect& dst);
    // The whole image scaled into `dst`. S_FALSE when the texture has no size.
    Result StretchWhole(const Texture& texture, const Rect& dst);

    // The same for textures held by reference (cache regions, planes).
    Result DrawTexture(DeviceTexture* texture, const Matrix& m);
    Result DrawTextureRect(DeviceTexture* texture, const Matrix& m, const Rect& src);
    Result DrawAt(DeviceTexture* texture, float x, float y, const Rect& src);
    Result DrawAt(const TextureRegion& region, float x, float y);
    Result DrawStretched(DeviceTexture* texture, const Rect& src, const Rect& dst);

    // Quads already in target pixels, four vertices each in fan order, drawn in one call with their
    // own colours (lighting off for the call). Used by text.
    Result DrawColorQuads(DeviceTexture* texture, const ColorQuadVertex* vertices, size_t quadCount);

    // Quads of one texture and colour drawn between BeginBatch and EndBatch go out together at
    // EndBatch (or earlier, when the texture or colour changes). Batches nest.
    void BeginBatch() { ++batchDepth; }
    Result EndBatch();
    // Sends the pending quads now (before drawing on the device directly).
    Result Flush();

    bool IsBegun() const { return device != nullptr; }
    RenderDevice* Device() const { return device; }
    DeviceTexture* Target() const { return target; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    const Matrix& BaseWorld() const { return baseWorld; }
    static Color4 BaseColor() { return Color4{1, 1, 1, 1}; }

    // The display "adjust" offset (pixels added to x and y) used by every canvas begun afterwards.
    static void SetAdjust(float pixels);
    static float Adjust();
    // The canvas whose pass is open on this thread (the innermost one), or nullptr.
    static Canvas* Active();
    // Waits until the device has carried out everything drawn so far (benchmarks, tests).
    static void FinishDrawing();

protected:
    // Hands quads (four vertices each, fan order, target pixels) to the device with the current
    // states and the base world transform.
    virtual Result SubmitQuads(DeviceTexture* texture, const QuadVertex* vertices, size_t quadCount);
    // The same for quads with their own colours, drawn with lighting off.
    virtual Result SubmitColorQuads(DeviceTexture* texture, const ColorQuadVertex* vertices,
                                    size_t quadCount);

private:
    Result AddQuad(DeviceTexture* texture, const Matrix& m, float w, float h, float u0, float v0, float u1,
                   float v1);
    Result BindTarget(DeviceTexture* t);

    RenderDevice* device = nullptr;
    DeviceTexture* target = nullptr;
    DeviceTexture* previousTarget = nullptr;
    Canvas* previousActive = nullptr;
    int32_t width = 0, height = 0;
    float invWidth = 0, invHeight = 0;
    Matrix baseWorld = MatrixIdentity();

    struct Saved {
        Matrix projection, view, world;
        uint32_t zEnable = 0, stencilEnable = 0, cullMode = 0, lighting = 0, ambient = 0, fogEnable = 0;
        uint32_t addressU = 0, addressV = 0;
        Material material;
    } saved;

    int batchDepth = 0;
    DeviceTexture* pendingTexture = nullptr;
    Ref<DeviceTexture> pendingKeep; // the pending texture stays alive until it is drawn
    std::vector<QuadVertex> pending;
};

// The nine pieces of a frame skin (texture pixels); an absent piece is an empty rectangle.
struct NineSlice {
    Rect lt, rt, lb, rb, l, r, t, b, c;

    // The pieces named "lt", "rt", "lb", "rb", "l", "r", "t", "b" and "c".
    static NineSlice FromNamed(const std::map<std::string, Rect>& named);
    static NineSlice FromRegions(const RegionList& regions);
};

// Draws a frame around `dst` from the pieces of `skin`: corners unscaled, edges stretched along the
// sides, the centre stretched into the inside, in the order lt, rb, rt, lb, l, r, t, b, c, as one
// batch. Returns the inside rectangle: from the bottom-right of `lt` to the top-left of `rb` (`dst`
// itself when it is empty, and then nothing is drawn).
Rect DrawNineSlice(Canvas& canvas, const Texture& skin, const NineSlice& pieces, const Rect& dst);

} // namespace banneret
