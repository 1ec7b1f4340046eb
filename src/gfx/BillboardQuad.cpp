/*
 * Turns a PlaneDef into a four-vertex quad in model space and draws it as a two-triangle fan.
 * Build computes texture coordinates from the plane's pixel rectangle and places the bottom edge
 * on y = 0 with the top at minus the height. It then turns and shifts the vertices. Draw only
 * binds the stored texture and submits the vertices.
 */
#include "gfx/BillboardQuad.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "gfx/RenderDevice.h"
#include "gfx/Texture.h"

namespace banneret {

void BillboardQuad::Build(const PlaneDef& plane, const Texture& tex) {
    texture = tex.Get();
    const float texW = static_cast<float>(tex.Info().width), texH = static_cast<float>(tex.Info().height);
    const int32_t absW = std::abs(plane.w), absH = std::abs(plane.h);
    // Integer halving: a width of 5 gives half 2, so the quad is 4 units wide.
    const float half = static_cast<float>(absW / 2);
    const float height = static_cast<float>(absH);
    float u0 = texW > 0 ? static_cast<float>(plane.x) / texW : 0.0f;
    float u1 = texW > 0 ? static_cast<float>(plane.x + absW) / texW : 0.0f;
    float v0 = texH > 0 ? static_cast<float>(plane.y) / texH : 0.0f;
    float v1 = texH > 0 ? static_cast<float>(plane.y + absH) / texH : 0.0f;
    // Mirroring swaps the ends, not the values: x 16 and w -32 on a 64-wide texture keep u
    // 0.25..0.75, but the image runs right to left.
    if (plane.w < 0)
        std::swap(u0, u1);
    if (plane.h < 0)
        std::swap(v0, v1);
    vertices = {QuadVertex{-half, -height, 0, u0, v0}, QuadVertex{half, -height, 0, u1, v0},
                QuadVertex{half, 0, 0, u1, v1}, QuadVertex{-half, 0, 0, u0, v1}};
    if (plane.a != 0.0f) {
        float t = plane.a;
        // Brings the turn into 0..2 half turns: -0.5 becomes 1.5, which is the same orientation.
        if (t < 0)
            t += 2;
        if (t > 2)
            t -= 2; // once: a turn of 5 half turns stays 3
        const double angle = static_cast<double>(t) * kPi;
        const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
        for (QuadVertex& v : vertices) {
            const float x = v.x, y = v.y;
            v.x = x * c - y * s;
            v.y = x * s + y * c;
        }
    }
    if (plane.px != 0 || plane.py != 0) {
        for (QuadVertex& v : vertices) {
            v.x += static_cast<float>(plane.px);
            v.y += static_cast<float>(plane.py);
        }
    }
}

void BillboardQuad::Build(const PlaneDef& plane) {
    Texture adopted;
    if (plane.texture)
        adopted.Adopt(plane.texture);
    Build(plane, adopted);
}

Result BillboardQuad::Draw(RenderDevice& device) const {
    if (!texture)
        return S_FALSE;
    device.SetTexture(texture.Get());
    device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Tex1);
    return device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, vertices.data(), sizeof(QuadVertex));
}

} // namespace banneret
