/*
 * Emulates a fixed-function render device on OpenGL 3.3 core. State setters only record render,
 * texture-stage and transform values in arrays, and each draw turns the recorded state into GL
 * state and shader uniforms through PrepareDraw and ApplyGLState before it uploads or binds
 * vertices. One shader source, compiled smooth or flat, computes per-vertex lighting and linear
 * fog, then combines texture and colour and runs the alpha test per pixel. Attach must run first;
 * without a context most calls return E_PENDING. Render targets are drawn mirrored in y, which
 * culling and ReadBackBuffer take into account.
 */
#include "gfx/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include <cstdio>
#include <cstring>

#include "core/AtomicFile.h"
#include "gfx/DeviceTexture.h"
#include "gfx/VertexBuffer.h"

namespace banneret {

namespace {

// The fixed-function subset as one shader pair; FLAT_SHADING selects the flat-shaded variant.
const char* const VertexSource = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uWorldView;
uniform mat4 uWorldViewProj;
uniform float uFlipY;
uniform bool uHasNormal;
uniform bool uHasColor;
uniform bool uLighting;
uniform bool uNormalize;
uniform bool uLightOn;
uniform vec3 uLightDir;
uniform vec4 uLightDiffuse;
uniform vec4 uLightAmbient;
uniform vec4 uAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform bool uFog;
uniform float uFogStart;
uniform float uFogEnd;
SHADE out vec4 vColor;
out vec2 vUV;
out float vFog;
void main() {
    vec4 p = uWorldViewProj * vec4(aPos, 1.0);
    p.y *= uFlipY;
    // The camera's projections give depth 0..1; GL clips at -1..1.
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vec4 colour = uHasColor ? aColor : vec4(1.0);
    if (uLighting) {
        // A vertex colour stands in for the material's diffuse colour.
        vec4 diffuse = uHasColor ? aColor : uMatDiffuse;
        vec3 c = uMatEmissive.rgb + uAmbient.rgb * uMatAmbient.rgb;
        if (uLightOn) {
            c += uLightAmbient.rgb * uMatAmbient.rgb;
            if (uHasNormal) {
                vec3 n = mat3(uWorld) * aNormal;
                if (uNormalize && dot(n, n) > 0.0)
                    n = normalize(n);
                c += uLightDiffuse.rgb * diffuse.rgb * max(dot(n, -uLightDir), 0.0);
            }
        }
        colour = vec4(clamp(c, 0.0, 1.0), diffuse.a);
    }
    vColor = colour;
    vUV = aUV;
    // The linear fog factor is passed on unclamped: view depth is linear across a triangle, so each
    // pixel gets its own exact factor however large the triangle is.
    float z = (uWorldView * vec4(aPos, 1.0)).z;
    float range = uFogEnd - uFogStart;
    if (!uFog)
        vFog = 1.0;
    else if (range > 0.0)
        vFog = (uFogEnd - z) / range;
    else
        vFog = z < uFogEnd ? 1.0 : 0.0;
}
)";

// Colour and alpha ops: 2 takes the texture alone, 4 multiplies texture and vertex colour, and any
// other value keeps the vertex colour. The alpha test compares alpha on a 0..255 scale after
// rounding, e.g. alpha 0.5 gives floor(127.5 + 0.5) = 128; Passes maps function values 1 to 7 to a
// comparison and lets any other value pass.
const char* const FragmentSource = R"(
SHADE in vec4 vColor;
in vec2 vUV;
in float vFog;
uniform sampler2D uTex;
uniform bool uHasTex;
uniform int uColorOp;
uniform int uAlphaOp;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform vec3 uFogColor;
out vec4 fragColor;
bool Passes(int f, float a, float ref) {
    if (f == 1) return false;
    if (f == 2) return a < ref;
    if (f == 3) return a == ref;
    if (f == 4) return a <= ref;
    if (f == 5) return a > ref;
    if (f == 6) return a != ref;
    if (f == 7) return a >= ref;
    return true;
}
void main() {
    vec4 t = uHasTex ? texture(uTex, vUV) : vec4(1.0);
    vec3 rgb = uColorOp == 2 ? t.rgb : (uColorOp == 4 ? t.rgb * vColor.rgb : vColor.rgb);
    float a = uAlphaOp == 2 ? t.a : (uAlphaOp == 4 ? t.a * vColor.a : vColor.a);
    if (uAlphaTest && !Passes(uAlphaFunc, floor(a * 255.0 + 0.5), uAlphaRef))
        discard;
    fragColor = vec4(mix(uFogColor, rgb, clamp(vFog, 0.0, 1.0)), a);
}
)";

// The SHADE define expands to "flat" or to nothing, so one source gives either a flat or a
// smoothly interpolated colour varying. On a compile error the log is printed, the shader is
// deleted and 0 is returned.
GLuint Compile(GLenum type, const char* body, bool flat) {
    std::string text = std::string("#version 330 core\n#define SHADE ") + (flat ? "flat" : "") + "\n" + body;
    const char* src = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "graphics: shader does not compile: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Linking is skipped when either stage failed to compile. Each compiled shader is deleted
// afterwards on every path; a linked program keeps working without its shader objects. The result
// is 0 on any failure.
GLuint Link(bool flat) {
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource, flat);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentSource, flat);
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            std::fprintf(stderr, "graphics: shaders do not link: %s\n", log);
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    return p;
}

// Values not listed fall through to GL_ALWAYS.
GLenum GLCompare(uint32_t f) {
    switch (f) {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Values not listed fall through to GL_ONE.
GLenum GLBlend(uint32_t b) {
    switch (b) {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

// Values not listed fall through to GL_REPEAT.
GLint GLAddress(uint32_t a) {
    switch (a) {
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Minification is linear only when min is exactly Linear; any mip filter other than None picks a
// mipmapped GL mode that takes the nearest level.
GLint GLMinFilter(uint32_t min, uint32_t mip) {
    // Textures have one level, so the mip filter only picks among identical choices.
    bool linear = min == TextureFilter::Linear;
    if (mip == TextureFilter::None)
        return linear ? GL_LINEAR : GL_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

// Every type not listed is drawn as a triangle fan.
GLenum GLPrimitive(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

// The vertices or indices a primitive count needs, e.g. 4 triangles need 12 as a list and 6 as a
// strip or fan, and 3 line-strip segments need 4. Zero primitives give zero and not the strip's 2,
// so an empty draw reads nothing.
uint32_t VertexCount(PrimitiveType t, uint32_t primitives) {
    if (primitives == 0)
        return 0;
    switch (t) {
    case PrimitiveType::PointList:
        return primitives;
    case PrimitiveType::LineList:
        return primitives * 2;
    case PrimitiveType::LineStrip:
        return primitives + 1;
    case PrimitiveType::TriangleList:
        return primitives * 3;
    default:
        return primitives + 2;
    }
}

void Uniform(GLint at, const Matrix& m) {
    glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]);
}
void Uniform(GLint at, const Color4& c) {
    glUniform4f(at, c.r, c.g, c.b, c.a);
}
void Uniform(GLint at, int v) {
    glUniform1i(at, v);
}
void Uniform(GLint at, float v) {
    glUniform1f(at, v);
}

} // namespace

// Float render states such as the fog distances are kept bit for bit in the uint32 state array;
// memcpy copies the pattern without reinterpreting the value, and BitsFloat reverses it.
uint32_t FloatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Splits an ARGB word into 0..1 channels, e.g. 0x80FF0000 gives r 1, g 0, b 0 and a 128/255, about
// 0.502.
Color4 ColorFromArgb(uint32_t argb) {
    return Color4{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                  ((argb >> 24) & 0xFF) / 255.0f};
}

RenderDevice::RenderDevice() {
    transforms.fill(MatrixIdentity());
    SetDefaultStates();
    // Until ApplyCaps runs, nothing is tested or blended.
    SetRenderState(RenderState::ZEnable, 0);
}

RenderDevice::~RenderDevice() {
    Destroy();
}

// Writes the arrays directly rather than through SetRenderState. FogColor copies clearColor as it
// stands at this moment; SetClearColour keeps the two in step later.
void RenderDevice::SetDefaultStates() {
    auto rs = [this](RenderState s, uint32_t v) { renderStates[static_cast<size_t>(s)] = v; };
    rs(RenderState::ZEnable, 1);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::ZFunc, CompareFunc::LessEqual);
    rs(RenderState::StencilEnable, 0);
    rs(RenderState::CullMode, CullMode::None);
    rs(RenderState::AlphaBlendEnable, 1);
    rs(RenderState::SrcBlend, Blend::SrcAlpha);
    rs(RenderState::DestBlend, Blend::InvSrcAlpha);
    rs(RenderState::AlphaTestEnable, 1);
    rs(RenderState::AlphaRef, 16);
    rs(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
    rs(RenderState::Lighting, 1);
    rs(RenderState::Ambient, 0);
    rs(RenderState::FogEnable, 0);
    rs(RenderState::FogColor, clearColor);
    rs(RenderState::FogStart, FloatBits(0.0f));
    rs(RenderState::FogEnd, FloatBits(1.0f));
    rs(RenderState::ShadeMode, ShadeMode::Gouraud);
    rs(RenderState::NormalizeNormals, 0);
    auto ts = [this](TextureStageState s, uint32_t v) { stageStates[static_cast<size_t>(s)] = v; };
    ts(TextureStageState::ColorOp, TextureOp::Modulate);
    ts(TextureStageState::AlphaOp, TextureOp::Modulate);
    ts(TextureStageState::AddressU, TextureAddress::Wrap);
    ts(TextureStageState::AddressV, TextureAddress::Wrap);
    ts(TextureStageState::MagFilter, TextureFilter::Linear);
    ts(TextureStageState::MinFilter, TextureFilter::Linear);
    ts(TextureStageState::MipFilter, TextureFilter::Linear);
}

// Any earlier context is destroyed first. Once past the null check the device owns glContext: if
// it cannot be made current or the GL functions cannot be loaded, the context is deleted here, and
// a shader failure deletes it through Destroy, so the caller must not use it after a failure.
Result RenderDevice::Attach(SDL_Window* win, void* glContext) {
    Destroy();
    if (!win || !glContext)
        return E_POINTER;
    if (SDL_GL_MakeCurrent(win, static_cast<SDL_GLContext>(glContext)) != 0 ||
        gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)) == 0) {
        std::fprintf(stderr, "graphics: cannot load OpenGL functions\n");
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
        return E_FAIL;
    }
    window = win;
    context = glContext;
    // Only this thread counts as the device thread for MakeCurrent and DiscardManaged.
    deviceThread = std::this_thread::get_id();
    DeviceTexture::ContextCreated();
    VertexBuffer::ContextCreated();
    if (!BuildShaders()) {
        Destroy();
        return E_FAIL;
    }
    SDL_GL_SetSwapInterval(0); // frames are paced by the game loop
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h); // in points, as mouse positions are
    // A size of zero or less is held at 1, because SetViewport divides the drawable size by these
    // values.
    backWidth = w > 0 ? w : 1;
    backHeight = h > 0 ? h : 1;
    windowed = true;
    lost = false;
    SetViewport(Viewport{0, 0, backWidth, backHeight, 0.0f, 1.0f});
    return S_OK;
}

// programs[0] is the smooth program; uTex is set to unit 0 once, since uniform values stay with
// their program. The vertex array, the streaming vertex and index buffers and the sampler are
// shared by every later draw.
bool RenderDevice::BuildShaders() {
    // The flat-shading program is linked at its first use: most scenes never ask for it.
    programs[0] = Link(false);
    if (!programs[0])
        return false;
    glUseProgram(programs[0]);
    Uniform(Location(programs[0], "uTex"), 0);
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenSamplers(1, &sampler);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex's colour
    const float border[4] = {0, 0, 0, 0};
    // Transparent black is what TextureAddress::Border shows outside the texture.
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    return true;
}

// The cache is keyed by program and the name's pointer, so a name given from another buffer with
// the same text only gets an entry of its own. A name the linker dropped is cached as -1, and GL
// ignores uniform calls made at -1.
int32_t RenderDevice::Location(uint32_t program, const char* name) {
    // Names are the literals of this file, so their addresses identify them.
    auto key = std::make_pair(program, static_cast<const void*>(name));
    auto it = locations.find(key);
    if (it == locations.end())
        it = locations.emplace(key, glGetUniformLocation(program, name)).first;
    return it->second;
}

// Clearing flatFailed lets a new context try the flat program again; GL objects are deleted only
// while a context exists, and every handle is zeroed after that.
void RenderDevice::ReleaseGL() {
    locations.clear();
    flatFailed = false;
    if (!context)
        return;
    for (GLuint& p : programs) {
        if (p)
            glDeleteProgram(p);
        p = 0;
    }
    if (sampler)
        glDeleteSamplers(1, &sampler);
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    sampler = vertexBuffer = indexBuffer = vertexArray = 0;
}

// The device's own GL objects go first, then textures and vertex buffers forget theirs, and only
// then is the context deleted.
void RenderDevice::Destroy() {
    if (context) {
        ReleaseGL();
        DeviceTexture::ForgetAllGL();
        VertexBuffer::ForgetAllGL();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    window = nullptr;
    boundTexture = nullptr;
    renderTarget = nullptr;
    inScene = false;
}

bool RenderDevice::OnDeviceThread() const {
    return context && std::this_thread::get_id() == deviceThread;
}

// Returns false without a context or off the device thread, leaving the current context alone.
bool RenderDevice::MakeCurrent() const {
    if (!OnDeviceThread())
        return false;
    // Other windows (the splash) may have taken the thread's current context meanwhile.
    if (SDL_GL_GetCurrentContext() != static_cast<SDL_GLContext>(context))
        return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) == 0;
    return true;
}

// Only the maximum texture size is queried; every other field keeps its DeviceCaps default, and a
// device without a context returns the defaults only.
DeviceCaps RenderDevice::QueryCaps() const {
    DeviceCaps c;
    if (!context)
        return c;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    c.maxTextureSize = size;
    return c;
}

// The states are only recorded and reach GL at the next draw, so they are set even without a
// context, which then yields E_PENDING.
Result RenderDevice::ApplyCaps(const DeviceCaps& c) {
    caps = c;
    // In this order: culling, blending, the stage, filters, alpha test, then the depth test.
    SetRenderState(RenderState::CullMode, CullMode::None);
    SetRenderState(RenderState::AlphaBlendEnable, 1);
    SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    SetTextureStageState(TextureStageState::AlphaOp, TextureOp::Modulate);
    SetTextureStageState(TextureStageState::ColorOp, TextureOp::Modulate);
    SetTextureStageState(TextureStageState::MagFilter, TextureFilter::Linear);
    SetTextureStageState(TextureStageState::MinFilter, TextureFilter::Linear);
    SetTextureStageState(TextureStageState::MipFilter, TextureFilter::Linear);
    SetRenderState(RenderState::AlphaTestEnable, 1);
    SetRenderState(RenderState::AlphaRef, 16);
    SetRenderState(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
    SetRenderState(RenderState::ZEnable, 1);
    return context ? S_OK : E_PENDING;
}

// Returns drawing to the back buffer at full size, keeps the depth range and clears the lost flag.
Result RenderDevice::ResetBackBuffer() {
    if (!context)
        return E_PENDING;
    SetRenderTarget(nullptr);
    SetViewport(Viewport{0, 0, backWidth, backHeight, viewport.minZ, viewport.maxZ});
    lost = false;
    return S_OK;
}

// SetViewport runs again after CheckDevice so the recorded viewport follows the new size even when
// CheckDevice returns E_PENDING without a context.
Result RenderDevice::Resize(int32_t width, int32_t height) {
    backWidth = width > 0 ? width : 1;
    backHeight = height > 0 ? height : 1;
    windowed = true;
    Result r = CheckDevice(true);
    SetViewport(Viewport{0, 0, backWidth, backHeight, viewport.minZ, viewport.maxZ});
    return r;
}

Result RenderDevice::SetFullScreen(int32_t width, int32_t height) {
    backWidth = width > 0 ? width : 1;
    backHeight = height > 0 ? height : 1;
    windowed = false;
    Result r = CheckDevice(true);
    SetViewport(Viewport{0, 0, backWidth, backHeight, viewport.minZ, viewport.maxZ});
    return r;
}

Result RenderDevice::RestoreAfterReset() {
    if (Result r = ResetBackBuffer(); Failed(r))
        return r;
    return ApplyCaps(caps);
}

// Without force only a lost device is restored. Restoring first discards managed textures and all
// vertex buffers, then resets the back buffer and reapplies the stored caps.
Result RenderDevice::CheckDevice(bool force) {
    if (!context)
        return E_PENDING;
    if (!force && !lost)
        return S_OK;
    DiscardManaged();
    return RestoreAfterReset();
}

// A bound managed texture is unbound before the textures are discarded; off the device thread
// nothing happens.
void RenderDevice::DiscardManaged() {
    if (OnDeviceThread()) {
        if (boundTexture && boundTexture->IsManaged())
            glBindTexture(GL_TEXTURE_2D, 0);
        DeviceTexture::DiscardAllManaged();
        VertexBuffer::DiscardAll();
    }
}

// The viewport is given in window points with y counted from the top, while GL counts from the
// bottom in drawable pixels. E.g. backHeight 600, y 100 and height 200 give a GL y of 300 points,
// which becomes 600 pixels on a drawable 1200 pixels tall (sy 2). While a render target is bound
// the viewport is only recorded; SetRenderTarget(nullptr) applies it.
void RenderDevice::SetViewport(const Viewport& vp) {
    viewport = vp;
    if (!context || renderTarget)
        return;
    // On a high-density display the drawable has more pixels than the window has points; the
    // viewport keeps the window's measure and covers the same part of the drawable.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const double sx = dw > 0 ? static_cast<double>(dw) / backWidth : 1.0;
    const double sy = dh > 0 ? static_cast<double>(dh) / backHeight : 1.0;
    glViewport(static_cast<GLint>(vp.x * sx), static_cast<GLint>((backHeight - vp.y - vp.height) * sy),
               static_cast<GLsizei>(vp.width * sx), static_cast<GLsizei>(vp.height * sy));
}

// The fog colour follows the clear colour so fogged geometry fades into the background.
Result RenderDevice::SetClearColour(uint32_t argb) {
    clearColor = argb;
    SetRenderState(RenderState::FogColor, argb);
    return context ? S_OK : E_PENDING;
}

// Start and end are view-space depths handled in the vertex shader; with end not above start, fog
// switches from none to full at end.
void RenderDevice::SetFog(float start, float end) {
    SetRenderState(RenderState::FogEnable, 1);
    SetRenderState(RenderState::FogColor, clearColor);
    SetRenderState(RenderState::FogStart, FloatBits(start));
    SetRenderState(RenderState::FogEnd, FloatBits(end));
}

// Makes the context current before textures and vertex buffers delete their dead objects, since
// those deletions need the context.
Result RenderDevice::BeginScene() {
    if (!context)
        return E_PENDING;
    MakeCurrent();
    DeviceTexture::DeleteDeadObjects();
    VertexBuffer::DeleteDeadObjects();
    inScene = true;
    return S_OK;
}

Result RenderDevice::EndScene() {
    if (!context)
        return E_PENDING;
    inScene = false;
    glFlush();
    return S_OK;
}

// Clear makes the context current itself, so clearing before BeginScene works.
Result RenderDevice::BeginFrame(bool clear) {
    if (!context)
        return E_PENDING;
    if (clear)
        Clear(clearColor, true);
    return BeginScene();
}

Result RenderDevice::Present() {
    if (!context)
        return E_PENDING;
    SDL_GL_SwapWindow(window);
    return S_OK;
}

// Colour and depth write masks are opened because glClear honours them, and ApplyGLState may have
// left depth writes off. The stencil is cleared to 0 along with the depth.
Result RenderDevice::Clear(uint32_t argb, bool depth) {
    if (!context)
        return E_PENDING;
    MakeCurrent();
    Color4 c = ColorFromArgb(argb);
    glClearColor(c.r, c.g, c.b, c.a);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depth) {
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    return S_OK;
}

void RenderDevice::SetTransform(TransformState state, const Matrix& m) {
    transforms[static_cast<size_t>(state)] = m;
}

const Matrix& RenderDevice::GetTransform(TransformState state) const {
    return transforms[static_cast<size_t>(state)];
}

// Out-of-range states are ignored here, and the getters return 0 for them.
void RenderDevice::SetRenderState(RenderState state, uint32_t value) {
    if (state < RenderState::Count)
        renderStates[static_cast<size_t>(state)] = value;
}

uint32_t RenderDevice::GetRenderState(RenderState state) const {
    return state < RenderState::Count ? renderStates[static_cast<size_t>(state)] : 0;
}

void RenderDevice::SetTextureStageState(TextureStageState state, uint32_t value) {
    if (state < TextureStageState::Count)
        stageStates[static_cast<size_t>(state)] = value;
}

uint32_t RenderDevice::GetTextureStageState(TextureStageState state) const {
    return state < TextureStageState::Count ? stageStates[static_cast<size_t>(state)] : 0;
}

// Holds a reference so the texture outlives its binding; it reaches GL only at the next draw.
void RenderDevice::SetTexture(DeviceTexture* texture) {
    boundTexture = Ref<DeviceTexture>(texture);
}

// A target with no framebuffer gives E_OUTOFMEMORY when it reports being a render target and
// E_INVALIDARG otherwise. A target gets a viewport covering all of it rather than the recorded
// viewport, which is reapplied once the back buffer returns.
Result RenderDevice::SetRenderTarget(DeviceTexture* target) {
    if (!context)
        return E_PENDING;
    MakeCurrent();
    if (target) {
        GLuint fb = target->GLFramebuffer();
        if (!fb)
            return target->IsRenderTarget() ? E_OUTOFMEMORY : E_INVALIDARG;
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glViewport(0, 0, target->Width(), target->Height());
        renderTarget = target;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderTarget = nullptr;
        SetViewport(viewport);
    }
    return S_OK;
}

void RenderDevice::ApplyGLState(bool hasNormal, bool hasDiffuse, bool hasTexture) {
    auto rs = [this](RenderState s) { return GetRenderState(s); };
    auto ts = [this](TextureStageState s) { return GetTextureStageState(s); };
    GLuint p = programs[0];
    // The flat program is linked on first need; after a failed link flatFailed stops further
    // attempts and the smooth program draws.
    if (rs(RenderState::ShadeMode) == ShadeMode::Flat) {
        if (!programs[1] && !flatFailed) {
            programs[1] = Link(true);
            flatFailed = programs[1] == 0; // reported by Link; the smooth program draws instead
            if (programs[1]) {
                glUseProgram(programs[1]);
                Uniform(Location(programs[1], "uTex"), 0);
            }
        }
        if (programs[1])
            p = programs[1];
    }
    glUseProgram(p);

    if (rs(RenderState::ZEnable))
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GLCompare(rs(RenderState::ZFunc)));
    glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (rs(RenderState::StencilEnable))
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);

    // Culling names the winding that is removed, as the viewer sees it. A render target is drawn
    // upside down, which turns every winding round.
    uint32_t cull = rs(RenderState::CullMode);
    // E.g. Clockwise on the back buffer gives keepCounterClockwise = true, so counter-clockwise
    // faces are front and clockwise ones are culled; into a render target flipped is true, front
    // becomes clockwise, and the faces that look clockwise on the mirrored picture are still the
    // ones removed.
    if (cull == CullMode::Clockwise || cull == CullMode::CounterClockwise) {
        bool flipped = renderTarget != nullptr;
        bool keepCounterClockwise = (cull == CullMode::Clockwise) != flipped;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(keepCounterClockwise ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }

    if (rs(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendFunc(GLBlend(rs(RenderState::SrcBlend)), GLBlend(rs(RenderState::DestBlend)));
    } else {
        glDisable(GL_BLEND);
    }

    // The product order is world, then view, then projection; fog needs world × view on its own,
    // so both products are passed.
    const Matrix& world = GetTransform(TransformState::World);
    Matrix worldView = MatrixMultiply(world, GetTransform(TransformState::View));
    Matrix wvp = MatrixMultiply(worldView, GetTransform(TransformState::Projection));
    Uniform(Location(p, "uWorld"), world);
    Uniform(Location(p, "uWorldView"), worldView);
    Uniform(Location(p, "uWorldViewProj"), wvp);
    // -1 mirrors y in clip space while a render target is bound, which is why targets hold their
    // picture upside down.
    Uniform(Location(p, "uFlipY"), renderTarget ? -1.0f : 1.0f);
    Uniform(Location(p, "uHasNormal"), hasNormal ? 1 : 0);
    Uniform(Location(p, "uHasColor"), hasDiffuse ? 1 : 0);
    Uniform(Location(p, "uLighting"), rs(RenderState::Lighting) ? 1 : 0);
    Uniform(Location(p, "uNormalize"), rs(RenderState::NormalizeNormals) ? 1 : 0);
    Uniform(Location(p, "uLightOn"), lightEnabled ? 1 : 0);
    glUniform3f(Location(p, "uLightDir"), light.direction.x, light.direction.y, light.direction.z);
    Uniform(Location(p, "uLightDiffuse"), light.diffuse);
    Uniform(Location(p, "uLightAmbient"), light.ambient);
    Uniform(Location(p, "uAmbient"), ColorFromArgb(rs(RenderState::Ambient)));
    Uniform(Location(p, "uMatDiffuse"), material.diffuse);
    Uniform(Location(p, "uMatAmbient"), material.ambient);
    Uniform(Location(p, "uMatEmissive"), material.emissive);
    Uniform(Location(p, "uFog"), rs(RenderState::FogEnable) ? 1 : 0);
    Uniform(Location(p, "uFogStart"), BitsFloat(rs(RenderState::FogStart)));
    Uniform(Location(p, "uFogEnd"), BitsFloat(rs(RenderState::FogEnd)));
    Color4 fog = ColorFromArgb(rs(RenderState::FogColor));
    glUniform3f(Location(p, "uFogColor"), fog.r, fog.g, fog.b);
    Uniform(Location(p, "uColorOp"), static_cast<int>(ts(TextureStageState::ColorOp)));
    Uniform(Location(p, "uAlphaOp"), static_cast<int>(ts(TextureStageState::AlphaOp)));
    Uniform(Location(p, "uAlphaTest"), rs(RenderState::AlphaTestEnable) ? 1 : 0);
    Uniform(Location(p, "uAlphaFunc"), static_cast<int>(rs(RenderState::AlphaFunc)));
    // Only the low byte of AlphaRef counts, compared with the rounded 0..255 alpha; the default 16
    // drops pixels with alpha below 16/255 when the function passes at greater or equal.
    Uniform(Location(p, "uAlphaRef"), static_cast<float>(rs(RenderState::AlphaRef) & 0xFF));

    // A texture is sampled only when the format has texture coordinates and one is set; otherwise
    // uHasTex is 0 and the shader samples white.
    GLuint tex = hasTexture && boundTexture ? boundTexture->GLTexture() : 0;
    Uniform(Location(p, "uHasTex"), tex ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, sampler);
    // A sampler bound to unit 0 overrides the texture's own parameters, so wrap and filter follow
    // the recorded stage states at every draw.
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLAddress(ts(TextureStageState::AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLAddress(ts(TextureStageState::AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        ts(TextureStageState::MagFilter) == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        GLMinFilter(ts(TextureStageState::MinFilter), ts(TextureStageState::MipFilter)));
}

// Positions are required and the stride may exceed VertexSize(format) but not fall short of it. On
// success the shared vertex array is bound, ready for SetAttributes.
Result RenderDevice::PrepareDraw(uint32_t format, uint32_t stride) {
    if (!context)
        return E_PENDING;
    if (!(format & VertexFormat::Xyz) || stride < VertexSize(format))
        return E_INVALIDARG;
    MakeCurrent();
    ApplyGLState((format & VertexFormat::Normal) != 0, (format & VertexFormat::Diffuse) != 0,
                 (format & VertexFormat::Tex1) != 0);
    glBindVertexArray(vertexArray);
    return S_OK;
}

// Attributes are packed in a fixed order (position, normal, colour, coordinates) and the offset
// advances only past those present; e.g. position, normal and one texture set put the normal at 12
// and the coordinates at 24 in a 32-byte vertex.
void RenderDevice::SetAttributes(uint32_t format, uint32_t stride) {
    uintptr_t offset = 0;
    auto attrib = [&](GLuint index, bool present, GLint n, GLenum type, GLboolean norm, uint32_t bytes) {
        if (!present) {
            glDisableVertexAttribArray(index);
            return;
        }
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, n, type, norm, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(offset));
        offset += bytes;
    };
    attrib(0, true, 3, GL_FLOAT, GL_FALSE, 12);
    attrib(1, format & VertexFormat::Normal, 3, GL_FLOAT, GL_FALSE, 12);
    // ARGB words are B, G, R, A in memory.
    attrib(2, format & VertexFormat::Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(3, format & VertexFormat::Tex1, 2, GL_FLOAT, GL_FALSE, 8);
}

// count is the number of vertices or indices drawn, and vertexCount sizes the upload. Vertices
// (and indices) are copied into the shared streaming buffers at each call, using the format held
// in vertexFormat.
Result RenderDevice::Draw(PrimitiveType type, uint32_t count, const uint16_t* indices, uint32_t vertexCount,
                          const void* vertices, uint32_t stride) {
    if (!vertices)
        return context ? E_POINTER : E_PENDING;
    if (Result r = PrepareDraw(vertexFormat, stride); r != S_OK)
        return r;
    // State has been applied already, yet nothing is drawn; S_FALSE tells the caller so.
    if (count == 0 || vertexCount == 0)
        return S_FALSE;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, vertices, GL_STREAM_DRAW);
    SetAttributes(vertexFormat, stride);
    if (indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 2, indices, GL_STREAM_DRAW);
        glDrawElements(GLPrimitive(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(GLPrimitive(type), 0, static_cast<GLsizei>(count));
    }
    return S_OK;
}

// The range is checked before any GL state changes, e.g. 2 listed triangles from start 3 need 6
// entries, so at least 9 must be available; testing start > available first stops available -
// start from wrapping round.
Result RenderDevice::DrawBuffer(VertexBuffer& buffer, PrimitiveType type, uint32_t start,
                                uint32_t primitiveCount, bool indexed) {
    const uint32_t count = VertexCount(type, primitiveCount);
    const uint32_t available = indexed ? buffer.IndexCount() : buffer.VertexCount();
    if (start > available || count > available - start)
        return context ? E_INVALIDARG : E_PENDING;
    if (Result r = PrepareDraw(buffer.Format(), buffer.Stride()); r != S_OK)
        return r;
    if (count == 0)
        return S_FALSE;
    // A buffer whose GL storage cannot be bound draws nothing and gives E_FAIL.
    if (!buffer.Bind())
        return E_FAIL;
    SetAttributes(buffer.Format(), buffer.Stride());
    // The index offset is in bytes, 2 per 16-bit index.
    if (indexed)
        glDrawElements(GLPrimitive(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(start) * 2));
    else
        glDrawArrays(GLPrimitive(type), static_cast<GLint>(start), static_cast<GLsizei>(count));
    return S_OK;
}

// Without indices the vertex count serves both as the draw count and as the upload size.
Result RenderDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                     uint32_t stride) {
    uint32_t n = VertexCount(type, primitiveCount);
    return Draw(type, n, nullptr, n, vertices, stride);
}

// Each index is checked against vertexCount before anything is uploaded; e.g. index 4 with 4
// vertices refuses the whole draw.
Result RenderDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t vertexCount, uint32_t primitiveCount,
                                            const uint16_t* indices, const void* vertices, uint32_t stride) {
    if (!indices)
        return E_POINTER;
    // GL would read past the vertices for an index out of range: such a draw is refused.
    const uint32_t count = VertexCount(type, primitiveCount);
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return E_INVALIDARG;
    return Draw(type, count, indices, vertexCount, vertices, stride);
}

// Reads the bound target at its own size, or the back buffer at the drawable's pixel size, which
// can exceed backWidth and backHeight on a high-density display. w and h report the size actually
// read, and pack alignment 1 keeps rows tightly packed at w * 4 bytes.
bool RenderDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) const {
    if (!context)
        return false;
    MakeCurrent();
    w = renderTarget ? renderTarget->Width() : backWidth;
    h = renderTarget ? renderTarget->Height() : backHeight;
    if (!renderTarget) {
        // The picture as drawn, in the drawable's own pixels.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (dw > 0 && dh > 0) {
            w = dw;
            h = dh;
        }
    }
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!renderTarget)
        glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (renderTarget)
        return true; // targets are drawn upside down: their first row is the picture's top
    // The back buffer's rows run bottom-up; images run top-down.
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps row y with row h - 1 - y across the top half; the middle row of an odd height stays
    // where it is.
    for (int32_t y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

// Captures what is currently bound, forces it opaque and writes it as a PNG. E_PENDING means no
// context; an image or write failure leaves the file uncommitted.
Result RenderDevice::SaveScreenshot(const std::string& path) const {
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    if (!ReadBackBuffer(pixels, w, h))
        return E_PENDING;
    // The picture is opaque as shown on screen.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return E_OUTOFMEMORY;
    // Written through an atomic file, so a reader never sees half a picture and only a regular file
    // (or nothing) is replaced.
    AtomicFile file;
    Result r = file.Create(path);
    if (Succeeded(r)) {
        // A write-only SDL_RWops that passes PNG bytes to the atomic file: size and seek report
        // -1, read returns nothing, and a write returns all items or 0. Close only frees the
        // RWops; IMG_SavePNG_RW closes it because its last argument is 1.
        SDL_RWops* out = SDL_AllocRW();
        if (!out) {
            r = E_OUTOFMEMORY;
        } else {
            out->type = SDL_RWOPS_UNKNOWN;
            out->hidden.unknown.data1 = &file;
            out->size = [](SDL_RWops*) -> Sint64 { return -1; };
            out->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
            out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
            out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
                auto* target = static_cast<AtomicFile*>(rw->hidden.unknown.data1);
                return Succeeded(target->Write(data, size * count)) ? count : 0;
            };
            out->close = [](SDL_RWops* rw) {
                SDL_FreeRW(rw);
                return 0;
            };
            if (IMG_SavePNG_RW(surface, out, 1) != 0) {
                std::fprintf(stderr, "%s: cannot write screenshot: %s\n", path.c_str(), SDL_GetError());
                r = E_FAIL;
            }
        }
    }
    // The surface points into pixels and is freed before returning; the file is committed only
    // when creating it and writing the PNG both succeeded.
    SDL_FreeSurface(surface);
    if (Succeeded(r))
        r = file.Commit(); // names its own failures
    return r;
}

} // namespace banneret
