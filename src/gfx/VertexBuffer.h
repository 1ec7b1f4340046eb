#pragma once
// Geometry drawn again and again (land meshes, models): vertices and 16-bit indices kept in memory and
// in GL buffers made at first draw. Like a managed texture it survives a discard of GL objects by
// uploading itself again from memory. May be made on any thread; drawn on the device thread.
#include <cstdint>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"

namespace banneret {

class VertexBuffer final : public RefCounted {
public:
    // Vertices in the layout `format` (VertexFormat flags, position required), `stride` bytes apart,
    // and optional indices. Null when the stride is shorter than the layout, the bytes are not a whole
    // number of vertices, or an index lies beyond the vertices.
    static Ref<VertexBuffer> Create(uint32_t format, uint32_t stride, std::vector<uint8_t> vertices,
                                    std::vector<uint16_t> indices = {});

    uint32_t Format() const { return format; }
    uint32_t Stride() const { return stride; }
    uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size() / stride); }
    uint32_t IndexCount() const { return static_cast<uint32_t>(indices.size()); }
    const std::vector<uint8_t>& Vertices() const { return vertices; }

    // Replaces the vertices with as many new ones (a land being edited); the GL copy follows at the
    // next draw. E_INVALIDARG for another size. Device thread.
    Result UpdateVertices(const std::vector<uint8_t>& replacement);

    // Device thread: binds the buffers to the bound vertex array, made and filled first when needed.
    bool Bind();
    bool HasGLObject() const { return glVertices != 0; }
    int32_t UploadCount() const { return uploads; }

    // The registry operations, as for device textures (device thread).
    static void ContextCreated();
    static void DiscardAll();
    static void ForgetAllGL();
    static void DeleteDeadObjects();

private:
    VertexBuffer(uint32_t format, uint32_t stride, std::vector<uint8_t> vertices,
                 std::vector<uint16_t> indices);
    ~VertexBuffer() override;
    void ReleaseGL(); // registry lock held

    uint32_t format;
    uint32_t stride;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t glVertices = 0;
    uint32_t glIndices = 0;
    bool dirty = false;
    int32_t uploads = 0;
};

// Bytes of one vertex of `format` (VertexFormat flags).
uint32_t VertexSize(uint32_t format);

} // namespace banneret
