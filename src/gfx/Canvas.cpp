/*
 * Draws textured 2D quads in pixels of the back buffer or of a target texture, on top of a
 * RenderDevice. Begin binds the target, saves the device states it changes, and installs a
 * projection and a world matrix that map pixels to clip space; End flushes and restores all of
 * them. In between, AddQuad transforms four corners and queues them. Queued quads share one
 * texture and are drawn together by Flush: at once outside a batch, or inside one when the texture
 * or colour changes, the batch ends or the canvas ends. Each thread chains its begun canvases
 * through Active and previousActive.
 */
#include "gfx/Canvas.h"

#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <atomic>

namespace banneret {

namespace {

// One offset shared by all canvases. It is read only in Begin, so a change takes effect with the
// next Begin.
std::atomic<float> adjustPixels{0.0f};
thread_local Canvas* activeCanvas = nullptr;

// Indices of quads as triangle lists: 0 1 2, 0 2 3 for each four vertices.
constexpr size_t MaxQuadsPerDraw = 16383; // 16-bit indices
const std::vector<uint16_t>& QuadIndices() {
    // Built once on first use and shared by every draw; a draw of n quads uses its first n * 6
    // indices.
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> v;
        v.reserve(MaxQuadsPerDraw * 6);
        for (size_t q = 0; q < MaxQuadsPerDraw; ++q) {
            auto b = static_cast<uint16_t>(q * 4);
            for (uint16_t i : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(0), uint16_t(2), uint16_t(3)})
                v.push_back(static_cast<uint16_t>(b + i));
        }
        return v;
    }();
    return indices;
}

template <class Vertex>
Result DrawQuadList(RenderDevice& device, DeviceTexture* texture, uint32_t format, const Vertex* vertices,
                    size_t quadCount) {
    device.SetTexture(texture);
    device.SetVertexFormat(format);
    // A single quad needs no indices: its vertices 0 1 2 3 already form a two-triangle fan.
    if (quadCount == 1)
        return device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, vertices, sizeof(Vertex));
    Result result = S_OK;
    // Larger lists go in chunks of at most 16383 quads, so 40000 quads draw as 16383, 16383 and
    // 7234. The first failure stops the rest and is returned.
    for (size_t done = 0; done < quadCount; done += MaxQuadsPerDraw) {
        auto n = static_cast<uint32_t>(std::min(MaxQuadsPerDraw, quadCount - done));
        result = device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, n * 4, n * 2,
                                               QuadIndices().data(), vertices + done * 4, sizeof(Vertex));
        if (Failed(result))
            break;
    }
    return result;
}

Matrix Translation(float x, float y) {
    return MatrixTranslation(x, y, 0);
}

} // namespace

Canvas::Canvas() = default;

Canvas::~Canvas() {
    // A canvas destroyed while begun still restores the device; the qualified call runs this
    // class's End.
    if (device)
        Canvas::End();
}

void Canvas::SetAdjust(float pixels) {
    // Non-finite offsets are stored as 0.
    adjustPixels.store(IsFinite(pixels) ? pixels : 0.0f);
}

float Canvas::Adjust() {
    return adjustPixels.load();
}

Canvas* Canvas::Active() {
    return activeCanvas;
}

void Canvas::FinishDrawing() {
    // Waits only when a GL context is current on this thread; otherwise nothing happens.
    if (SDL_GL_GetCurrentContext())
        glFinish();
}

Result Canvas::BindTarget(DeviceTexture* t) {
    Result r = device->SetRenderTarget(t);
    if (Failed(r)) {
        // Out of memory: evict what can come back from memory and try once more.
        device->DiscardManaged();
        r = device->SetRenderTarget(t);
    }
    return r;
}

Result Canvas::Begin(RenderDevice* d, DeviceTexture* t) {
    // Calling Begin on a begun canvas ends the earlier drawing first, which restores its states.
    if (device)
        End();
    if (!d)
        return E_POINTER;
    device = d;
    previousTarget = d->GetRenderTarget();
    // The target is rebound only when it differs, and End restores it under the same test.
    if (t != previousTarget) {
        if (Result r = BindTarget(t); Failed(r)) {
            device = nullptr;
            return r;
        }
    }
    target = t;
    width = t ? t->Width() : d->Width();
    height = t ? t->Height() : d->Height();
    // With no size nothing is set up: the old target is put back, and the canvas stays unbegun
    // with E_PENDING.
    if (width <= 0 || height <= 0) {
        if (t != previousTarget)
            d->SetRenderTarget(previousTarget);
        device = nullptr;
        return E_PENDING;
    }
    invWidth = 1.0f / static_cast<float>(width);
    invHeight = 1.0f / static_cast<float>(height);

    // Saved before anything is changed; End writes back exactly this set.
    saved.projection = d->GetTransform(TransformState::Projection);
    saved.view = d->GetTransform(TransformState::View);
    saved.world = d->GetTransform(TransformState::World);
    saved.zEnable = d->GetRenderState(RenderState::ZEnable);
    saved.stencilEnable = d->GetRenderState(RenderState::StencilEnable);
    saved.cullMode = d->GetRenderState(RenderState::CullMode);
    saved.lighting = d->GetRenderState(RenderState::Lighting);
    saved.ambient = d->GetRenderState(RenderState::Ambient);
    saved.fogEnable = d->GetRenderState(RenderState::FogEnable);
    saved.addressU = d->GetTextureStageState(TextureStageState::AddressU);
    saved.addressV = d->GetTextureStageState(TextureStageState::AddressV);
    saved.material = d->GetMaterial();

    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::StencilEnable, 0);
    d->SetRenderState(RenderState::CullMode, CullMode::None);
    d->SetRenderState(RenderState::Lighting, 1);
    d->SetRenderState(RenderState::Ambient, 0);
    d->SetRenderState(RenderState::FogEnable, 0);
    d->SetTextureStageState(TextureStageState::AddressU, TextureAddress::Border);
    d->SetTextureStageState(TextureStageState::AddressV, TextureAddress::Border);

    // Together with the world scaling by 1 / width and 1 / height, this maps pixels to clip space.
    // On an 800 by 600 target, x 0, 400 and 800 become -1, 0 and 1, and y 0 and 600 become 1 and
    // -1.
    d->SetTransform(TransformState::Projection,
                    MatrixMultiply(MatrixScaling(2, -2, 1), MatrixTranslation(-1, 1, 0)));
    d->SetTransform(TransformState::View, MatrixIdentity());
    const float adjust = Adjust();
    // The adjust offset is added in pixels, before the scaling.
    baseWorld = MatrixMultiply(MatrixTranslation(adjust, adjust, 0), MatrixScaling(invWidth, invHeight, 1));
    d->SetTransform(TransformState::World, baseWorld);
    Material base;
    // Lighting stays on with no ambient, so quad colour comes from this material; SetColor
    // replaces it.
    base.diffuse = base.ambient = base.emissive = BaseColor();
    d->SetMaterial(base);

    // Pushes this canvas onto the thread's chain; End pops it.
    previousActive = activeCanvas;
    activeCanvas = this;
    return S_OK;
}

Result Canvas::End() {
    if (!device)
        return S_FALSE;
    // Queued quads are drawn while the canvas's states are still set.
    Flush();
    // An unbalanced batch does not survive End.
    batchDepth = 0;
    RenderDevice* d = device;
    d->SetTransform(TransformState::Projection, saved.projection);
    d->SetTransform(TransformState::View, saved.view);
    d->SetTransform(TransformState::World, saved.world);
    d->SetRenderState(RenderState::ZEnable, saved.zEnable);
    d->SetRenderState(RenderState::StencilEnable, saved.stencilEnable);
    d->SetRenderState(RenderState::CullMode, saved.cullMode);
    d->SetRenderState(RenderState::Lighting, saved.lighting);
    d->SetRenderState(RenderState::Ambient, saved.ambient);
    d->SetRenderState(RenderState::FogEnable, saved.fogEnable);
    d->SetTextureStageState(TextureStageState::AddressU, saved.addressU);
    d->SetTextureStageState(TextureStageState::AddressV, saved.addressV);
    d->SetMaterial(saved.material);
    Result r = S_OK;
    if (target != previousTarget)
        r = d->SetRenderTarget(previousTarget);
    // Only the top of the chain pops; ending a canvas below it leaves Active unchanged.
    if (activeCanvas == this)
        activeCanvas = previousActive;
    device = nullptr;
    target = previousTarget = nullptr;
    previousActive = nullptr;
    return r;
}

Result Canvas::ClearTo(uint32_t argb) {
    if (!device)
        return E_POINTER;
    // Queued quads are drawn first, so the clear covers them in call order.
    Flush();
    return device->Clear(argb, false);
}

Result Canvas::Clear() {
    return ClearTo(0);
}

Color4 Canvas::SetColor(float r, float g, float b, float a) {
    if (device) {
        Material m = device->GetMaterial();
        const Color4 c{r, g, b, a};
        // Flushes only on a real change, so queued quads keep the colour they were queued under.
        if (m.diffuse != c || m.emissive != c) {
            Flush();
            Material base;
            base.diffuse = base.ambient = base.emissive = BaseColor();
            // Ambient keeps BaseColor(), while diffuse and emissive take the new colour.
            base.diffuse = base.emissive = c;
            device->SetMaterial(base);
        }
    }
    return BaseColor();
}

Result Canvas::Flush() {
    if (pending.empty())
        return S_FALSE;
    // Four vertices per quad; the queue is emptied even if drawing fails.
    Result r = device ? SubmitQuads(pendingTexture, pending.data(), pending.size() / 4) : E_POINTER;
    pending.clear();
    pendingTexture = nullptr;
    // Drops the reference taken when the first quad of the run was queued.
    pendingKeep = nullptr;
    return r;
}

Result Canvas::EndBatch() {
    // The depth never goes below zero, and only the end of the outermost batch flushes.
    if (batchDepth > 0)
        --batchDepth;
    return batchDepth == 0 ? Flush() : S_OK;
}

Result Canvas::SubmitQuads(DeviceTexture* texture, const QuadVertex* vertices, size_t quadCount) {
    if (!device)
        return E_POINTER;
    return DrawQuadList(*device, texture, VertexFormat::Xyz | VertexFormat::Tex1, vertices, quadCount);
}

Result Canvas::AddQuad(DeviceTexture* texture, const Matrix& m, float w, float h, float u0, float v0,
                       float u1, float v1) {
    if (!device)
        return E_POINTER;
    // A different texture closes the current run by drawing it.
    if (texture != pendingTexture)
        Flush();
    if (pending.empty()) {
        pendingTexture = texture;
        // Holds a reference to the run's texture while its quads wait; Flush drops it.
        pendingKeep = Ref<DeviceTexture>(texture);
    }
    // Corners in the quad's own units, ordered top left, top right, bottom right, bottom left.
    // This order fits both the fan and the 0 1 2, 0 2 3 index pattern.
    const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    for (const auto& c : corners) {
        glm::vec3 p = TransformCoord(glm::vec3(c[0], c[1], 0.0f), m);
        pending.push_back(QuadVertex{p.x, p.y, p.z, c[2], c[3]});
    }
    // Outside a batch every quad is drawn at once.
    return batchDepth > 0 ? S_OK : Flush();
}

Result Canvas::DrawTexture(DeviceTexture* texture, const Matrix& m) {
    if (!device)
        return E_POINTER;
    // A missing texture, or one with no size, draws nothing and reports S_FALSE.
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return S_FALSE;
    // The quad has the texture's size in units, is transformed by m and shows the whole image.
    return AddQuad(texture, m, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()), 0,
                   0, 1, 1);
}

Result Canvas::DrawTexture(const Texture& texture, const Matrix& m) {
    return DrawTexture(texture.Get().Get(), m);
}

Result Canvas::DrawTextureRect(DeviceTexture* texture, const Matrix& m, const Rect& src) {
    if (!device)
        return E_POINTER;
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return S_FALSE;
    if (src.Width() == 0 || src.Height() == 0)
        return S_FALSE; // nothing to show: an absent piece
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // Texture coordinates are src divided by the texture size: src (32, 0, 64, 16) on a 128 by 64
    // texture gives u 0.25..0.5 and v 0..0.25.
    return AddQuad(texture, m, static_cast<float>(src.Width()), static_cast<float>(src.Height()),
                   static_cast<float>(src.left) / w, static_cast<float>(src.top) / h,
                   static_cast<float>(src.right) / w, static_cast<float>(src.bottom) / h);
}

Result Canvas::DrawTextureRect(const Texture& texture, const Matrix& m, const Rect& src) {
    return DrawTextureRect(texture.Get().Get(), m, src);
}

Result Canvas::DrawAt(const Texture& texture, float x, float y) {
    // The whole image, using the size in its image info.
    return DrawAt(texture, x, y, Rect{0, 0, texture.Info().width, texture.Info().height});
}

Result Canvas::DrawAt(const Texture& texture, float x, float y, const Rect& src) {
    return DrawTextureRect(texture, Translation(x, y), src);
}

Result Canvas::DrawAt(DeviceTexture* texture, float x, float y, const Rect& src) {
    return DrawTextureRect(texture, Translation(x, y), src);
}

Result Canvas::DrawAt(const TextureRegion& region, float x, float y) {
    return DrawTextureRect(region.texture.Get(), Translation(x, y),
                           Rect::FromXYWH(region.x, region.y, region.w, region.h));
}

Result Canvas::DrawStretched(DeviceTexture* texture, const Rect& src, const Rect& dst) {
    if (!device)
        return E_POINTER;
    if (src.Width() <= 0 || src.Height() <= 0)
        return S_FALSE;
    // Scales src to the size of dst, then moves it to dst's corner; a 16-wide src drawn into a
    // 48-wide dst scales x by 3.
    const Matrix m =
        MatrixMultiply(MatrixScaling(static_cast<float>(dst.Width()) / static_cast<float>(src.Width()),
                                     static_cast<float>(dst.Height()) / static_cast<float>(src.Height()), 1),
                       Translation(static_cast<float>(dst.left), static_cast<float>(dst.top)));
    return DrawTextureRect(texture, m, src);
}

Result Canvas::DrawStretched(const Texture& texture, const Rect& src, const Rect& dst) {
    return DrawStretched(texture.Get().Get(), src, dst);
}

Result Canvas::StretchWhole(const Texture& texture, const Rect& dst) {
    if (!device)
        return E_POINTER;
    const ImageInfo& info = texture.Info();
    if (texture.Empty() || info.width <= 0 || info.height <= 0)
        return S_FALSE;
    // Scales from the image size in Info to the size of dst, then moves it to dst's corner.
    const Matrix m =
        MatrixMultiply(MatrixScaling(static_cast<float>(dst.Width()) / static_cast<float>(info.width),
                                     static_cast<float>(dst.Height()) / static_cast<float>(info.height), 1),
                       Translation(static_cast<float>(dst.left), static_cast<float>(dst.top)));
    return DrawTexture(texture, m);
}

Result Canvas::DrawColorQuads(DeviceTexture* texture, const ColorQuadVertex* vertices, size_t quadCount) {
    if (!device)
        return E_POINTER;
    if (!vertices && quadCount > 0)
        return E_POINTER;
    if (quadCount == 0)
        return S_FALSE;
    // Colour quads bypass the queue, so queued quads are drawn first to keep the call order.
    Flush();
    return SubmitColorQuads(texture, vertices, quadCount);
}

Result Canvas::SubmitColorQuads(DeviceTexture* texture, const ColorQuadVertex* vertices, size_t quadCount) {
    if (!device)
        return E_POINTER;
    // The colours are the vertices' own: the material takes no part.
    RenderStateSaver lighting(*device, RenderState::Lighting, 0);
    return DrawQuadList(*device, texture, VertexFormat::Xyz | VertexFormat::Diffuse | VertexFormat::Tex1,
                        vertices, quadCount);
}

// Each of the names lt, rt, lb, rb, l, r, t, b and c that is absent gives an empty Rect. The
// drawing calls skip an empty Rect with S_FALSE.
NineSlice NineSlice::FromNamed(const std::map<std::string, Rect>& named) {
    auto get = [&](const char* name) {
        auto it = named.find(name);
        return it == named.end() ? Rect{} : it->second;
    };
    return NineSlice{get("lt"), get("rt"), get("lb"), get("rb"), get("l"),
                     get("r"),  get("t"),  get("b"),  get("c")};
}

NineSlice NineSlice::FromRegions(const RegionList& regions) {
    std::map<std::string, Rect> named;
    for (const auto& [name, region] : regions.Entries())
        named[name] = Rect::FromXYWH(region.x, region.y, region.w, region.h);
    return FromNamed(named);
}

Rect DrawNineSlice(Canvas& canvas, const Texture& skin, const NineSlice& p, const Rect& dst) {
    // An empty or inverted dst draws nothing and is returned unchanged.
    if (dst.Width() <= 0 || dst.Height() <= 0)
        return dst;
    // Inset by lt's size at the top left and rb's size at the bottom right: dst (0, 0, 100, 60)
    // with 8 by 8 corners gives (8, 8, 92, 52).
    Rect inner;
    inner.left = dst.left + p.lt.Width();
    inner.top = dst.top + p.lt.Height();
    inner.right = dst.right - p.rb.Width();
    inner.bottom = dst.bottom - p.rb.Height();
    auto at = [](int32_t v) { return static_cast<float>(v); };

    // Every piece comes from the one skin texture, so inside the batch they queue as one run and
    // are drawn together when the batch ends.
    canvas.BeginBatch();
    canvas.DrawAt(skin, at(dst.left), at(dst.top), p.lt);
    canvas.DrawAt(skin, at(inner.right), at(inner.bottom), p.rb);
    canvas.DrawAt(skin, at(inner.right), at(dst.top), p.rt);
    canvas.DrawAt(skin, at(dst.left), at(inner.bottom), p.lb);
    // Edges keep their own thickness and stretch along the inner box's sides; the centre fills the
    // inner box.
    canvas.DrawStretched(skin, p.l, Rect{dst.left, inner.top, dst.left + p.l.Width(), inner.bottom});
    canvas.DrawStretched(skin, p.r, Rect{inner.right, inner.top, inner.right + p.r.Width(), inner.bottom});
    canvas.DrawStretched(skin, p.t, Rect{inner.left, dst.top, inner.right, dst.top + p.t.Height()});
    canvas.DrawStretched(skin, p.b, Rect{inner.left, inner.bottom, inner.right, inner.bottom + p.b.Height()});
    canvas.DrawStretched(skin, p.c, inner);
    canvas.EndBatch();
    // Returns the inner box, where the caller places content.
    return inner;
}

} // namespace banneret
