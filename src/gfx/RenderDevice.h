#pragma once
// The drawing device: the GL context of the main window and the small fixed-function pipeline the
// game draws with (transforms, one directional light, ambient, a material, linear vertex fog, alpha
// test, texture x diffuse, alpha blending), emulated by one shader set.
//
// Every state is kept in this object as well as in GL: the getters read it back (TransformSaver and
// RenderStateSaver), a reset sets it again, and without a context (tests, a failed start) the
// object still holds and answers its state; only drawing needs the context.
//
// Depth follows the camera's convention: projections map the near plane to 0 and the far plane to
// 1, and the vertex shader turns that into GL's -1..1 (the one place that knows). Texture
// coordinates have v = 0 at the top row of an image; render-target textures are drawn upside down
// in GL so that they read the same way.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DisplaySettings.h"

struct SDL_Window;

namespace banneret {

class DeviceTexture;
class VertexBuffer;

enum class TransformState { World, View, Projection };

// Render states of the fixed-function subset. Values are plain numbers: booleans 0/1, the enums
// below, colours as 0xAARRGGBB, floats as their bit pattern (FloatBits).
enum class RenderState {
    ZEnable,          // depth test, 1
    ZWriteEnable,     // depth writes, 1
    ZFunc,            // CompareFunc, LessEqual
    StencilEnable,    // 0
    CullMode,         // CullMode, None
    AlphaBlendEnable, // 1
    SrcBlend,         // Blend, SrcAlpha
    DestBlend,        // Blend, InvSrcAlpha
    AlphaTestEnable,  // 1
    AlphaRef,         // 0..255, 16
    AlphaFunc,        // CompareFunc, GreaterEqual
    Lighting,         // 1
    Ambient,          // ARGB, 0xFF404040
    FogEnable,        // 0 until the camera sets its fog
    FogColor,         // ARGB
    FogStart,         // float bits
    FogEnd,           // float bits
    ShadeMode,        // ShadeMode, Gouraud
    NormalizeNormals, // 0
    Count
};

enum class TextureStageState {
    ColorOp,   // TextureOp, Modulate (texture x current)
    AlphaOp,   // TextureOp, Modulate (texture x diffuse)
    AddressU,  // TextureAddress, Wrap
    AddressV,  // TextureAddress, Wrap
    MagFilter, // TextureFilter, Linear
    MinFilter, // TextureFilter, Linear
    MipFilter, // TextureFilter, Linear
    Count
};

namespace CullMode {
inline constexpr uint32_t None = 1, Clockwise = 2, CounterClockwise = 3; // faces that are culled
}
namespace CompareFunc {
inline constexpr uint32_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                          GreaterEqual = 7, Always = 8;
}
namespace Blend {
inline constexpr uint32_t Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
                          DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10;
}
namespace ShadeMode {
inline constexpr uint32_t Flat = 1, Gouraud = 2;
}
namespace TextureOp {
inline constexpr uint32_t Disable = 1, SelectTexture = 2, SelectDiffuse = 3, Modulate = 4;
}
namespace TextureAddress {
inline constexpr uint32_t Wrap = 1, Mirror = 2, Clamp = 3, Border = 4;
}
namespace TextureFilter {
inline constexpr uint32_t None = 0, Point = 1, Linear = 2;
}

// Vertex layouts, combined as flags, in this order in memory: position (3 floats), normal (3 floats),
// diffuse colour (ARGB uint32), one texture coordinate pair (2 floats).
namespace VertexFormat {
inline constexpr uint32_t Xyz = 1, Normal = 2, Diffuse = 4, Tex1 = 8;
}

enum class PrimitiveType { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

struct Light {
    Color4 diffuse{1, 1, 1, 0};
    Color4 specular{0, 0, 0, 0};
    Color4 ambient{0, 0, 0, 0};
    glm::vec3 direction{0, 0, 1}; // normalised, world space, the way the light travels
    bool operator==(const Light&) const = default;
};

struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// What the drawing code may rely on, read from the context.
struct DeviceCaps {
    int32_t maxTextureSize = 0; // 0 before a context exists
    bool squareOnly = false;    // GL never requires square textures
};

uint32_t FloatBits(float v);
float BitsFloat(uint32_t bits);
Color4 ColorFromArgb(uint32_t argb);

class RenderDevice {
public:
    static constexpr uint32_t InitialClearColor = 0xFFFFFFFF;
    static constexpr uint32_t AmbientColor = 0xFF404040;

    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Takes a context made by DisplayAdapter::CreateDevice for `window` (made current), loads the GL
    // functions and builds the shader set. On failure the context is deleted.
    Result Attach(SDL_Window* window, void* glContext);
    // Drops the context. Textures keep their pixels and upload again into a later context.
    void Destroy();
    bool HasDevice() const { return context != nullptr; }
    SDL_Window* Window() const { return window; }

    // Reads what the context supports.
    DeviceCaps QueryCaps() const;
    // Stores the caps and sets the default render states, depth test last.
    virtual Result ApplyCaps(const DeviceCaps& caps);
    // Windowed back buffer of the given size; the device is reset and the viewport set.
    virtual Result Resize(int32_t width, int32_t height);
    // Exclusive mode at the given display size.
    virtual Result SetFullScreen(int32_t width, int32_t height);
    // Sets every state again after a reset.
    virtual Result RestoreAfterReset();

    // True without a context or after MarkLost until the next reset.
    bool IsLost() const { return context == nullptr || lost; }
    // Marks the device as needing a reset. A GL context is never lost by itself; this lets the
    // window manager's reset flows run on demand.
    void MarkLost() { lost = true; }
    // With `force` or after MarkLost: managed textures leave GL (they keep their pixels) and every
    // state is set again. E_PENDING without a context.
    Result CheckDevice(bool force = false);
    // Managed textures release their GL objects; they upload again from memory at the next use.
    void DiscardManaged();

    int32_t Width() const { return backWidth; }
    int32_t Height() const { return backHeight; }
    bool Windowed() const { return windowed; }
    const Viewport& GetViewport() const { return viewport; }
    const DeviceCaps& Caps() const { return caps; }

    // Clear (and fog) colour, 0xAARRGGBB. The colour is kept either way; S_OK when the device can
    // draw with it, E_PENDING without a context (it applies once there is one).
    Result SetClearColour(uint32_t argb);
    uint32_t ClearColour() const { return clearColor; }
    // Linear vertex fog from `start` to `end` in view depth, in the clear colour.
    void SetFog(float start, float end);

    Result BeginScene();
    Result EndScene();
    bool InScene() const { return inScene; }
    // With `clear`, clears colour and depth (1.0) of the current target, then begins the scene.
    Result BeginFrame(bool clear);
    Result EndFrame() { return EndScene(); }
    Result Present();
    // Clears the current target: colour with `color`, depth to 1.0 when `depth`.
    Result Clear(uint32_t argb, bool depth);

    void SetTransform(TransformState state, const Matrix& m);
    const Matrix& GetTransform(TransformState state) const;
    void SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const;
    void SetTextureStageState(TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(TextureStageState state) const;
    void SetMaterial(const Material& m) { material = m; }
    const Material& GetMaterial() const { return material; }
    void SetLight(const Light& l) { light = l; }
    const Light& GetLight() const { return light; }
    void LightEnable(bool on) { lightEnabled = on; }
    bool LightEnabled() const { return lightEnabled; }
    // The texture of stage 0 (the only stage the game uses); nullptr for none.
    void SetTexture(DeviceTexture* texture);
    DeviceTexture* GetTexture() const { return boundTexture.Get(); }
    void SetVertexFormat(uint32_t format) { vertexFormat = format; }
    uint32_t GetVertexFormat() const { return vertexFormat; }

    // Drawing from memory, the vertex layout given by SetVertexFormat and `stride` bytes apart. An
    // index at or beyond `vertexCount` refuses the draw (E_INVALIDARG).
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride);
    Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t vertexCount, uint32_t primitiveCount,
                                  const uint16_t* indices, const void* vertices, uint32_t stride);

    // Draws `primitiveCount` primitives of a vertex buffer in its own layout, from vertex `start`, or
    // with `indexed` from index `start`. E_INVALIDARG when that runs past the buffer.
    Result DrawBuffer(VertexBuffer& buffer, PrimitiveType type, uint32_t start, uint32_t primitiveCount,
                      bool indexed);

    // Draws into a render-target texture (its whole size becomes the viewport) or, with nullptr, into
    // the back buffer again.
    Result SetRenderTarget(DeviceTexture* target);
    DeviceTexture* GetRenderTarget() const { return renderTarget; }

    // Reads the current target as rows of RGBA from the top; false without a device.
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) const;
    // Writes the back buffer as a PNG file (before Present).
    Result SaveScreenshot(const std::string& path) const;

    // True on the thread that attached the context: the only one that may touch GL.
    bool OnDeviceThread() const;
    // Makes the context current on the device thread again if something else took it; false elsewhere.
    bool MakeCurrent() const;

protected:
    // The viewport of the back buffer; kept when drawing into a texture.
    void SetViewport(const Viewport& vp);
    void SetDefaultStates();
    Result ResetBackBuffer();

    DeviceCaps caps;
    uint32_t clearColor = InitialClearColor;

private:
    bool BuildShaders();
    void ApplyGLState(bool hasNormal, bool hasDiffuse, bool hasTexture);
    void ReleaseGL();
    // The location of a uniform of one of the programs, looked up once.
    int32_t Location(uint32_t program, const char* name);
    Result PrepareDraw(uint32_t format, uint32_t stride);
    void SetAttributes(uint32_t format, uint32_t stride);
    Result Draw(PrimitiveType type, uint32_t count, const uint16_t* indices, uint32_t vertexCount,
                const void* vertices, uint32_t stride);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    std::thread::id deviceThread;
    bool lost = false;
    bool inScene = false;
    bool windowed = true;
    int32_t backWidth = 0;
    int32_t backHeight = 0;
    Viewport viewport;

    std::array<Matrix, 3> transforms;
    std::array<uint32_t, static_cast<size_t>(RenderState::Count)> renderStates{};
    std::array<uint32_t, static_cast<size_t>(TextureStageState::Count)> stageStates{};
    Material material;
    Light light;
    bool lightEnabled = false;
    // Held while bound: a texture released by its owner (a window closed while its picture was the
    // last one drawn) stays valid until another is bound.
    Ref<DeviceTexture> boundTexture;
    DeviceTexture* renderTarget = nullptr;
    uint32_t vertexFormat = VertexFormat::Xyz;

    // GL objects of the shader set.
    uint32_t programs[2] = {0, 0}; // smooth, flat shading (linked at its first use)
    bool flatFailed = false;       // the flat program would not link: smooth shading stands in
    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t sampler = 0;
    std::map<std::pair<uint32_t, const void*>, int32_t> locations;
};

// Reads one transform on construction and sets it back on destruction.
class TransformSaver {
public:
    TransformSaver(RenderDevice& device, TransformState state)
        : device(device), state(state), saved(device.GetTransform(state)) {}
    ~TransformSaver() { device.SetTransform(state, saved); }
    TransformSaver(const TransformSaver&) = delete;
    TransformSaver& operator=(const TransformSaver&) = delete;

private:
    RenderDevice& device;
    TransformState state;
    Matrix saved;
};

// The same for one render state.
class RenderStateSaver {
public:
    RenderStateSaver(RenderDevice& device, RenderState state)
        : device(device), state(state), saved(device.GetRenderState(state)) {}
    RenderStateSaver(RenderDevice& device, RenderState state, uint32_t value)
        : RenderStateSaver(device, state) {
        device.SetRenderState(state, value);
    }
    ~RenderStateSaver() { device.SetRenderState(state, saved); }
    RenderStateSaver(const RenderStateSaver&) = delete;
    RenderStateSaver& operator=(const RenderStateSaver&) = delete;

private:
    RenderDevice& device;
    RenderState state;
    uint32_t saved;
};

} // namespace banneret
