#pragma once
// Poly models: small meshes for props and effect shapes, described in "Poly/<name>.xml" and cached
// beside it in the binary "Poly/<name>.poly".
//
//   <Model tex="Tex/Poly/colors.png">                  the model texture
//     <Diffuse r="1" g="1" b="1" a="1"/>               material colours; any of them turns the
//     <Ambient .../> <Emissive .../>                   material on, and a colour left out is white
//     <Specular r="0" g="0" b="0" a="1" pow="0"/>
//     <V x="0" y="0" z="0" u="0" v="0"/>               shared vertices (kept, not drawn)
//     <Poly type="index" glow="0" tex="">              a part: "fan", "strip", "index" or "wire";
//       <V x="0" y="0" z="0" u="0.5" v="0.5"/>         glow non-zero: smooth normals and shading
//       <I a="0" b="1" c="2"/>                         a triangle; indices are clamped to the vertices
//     </Poly>
//   </Model>
//
// Normals are computed on load. The binary cache is little-endian:
//   version 1 0 0 0; i32 length + model texture path; bounds2D (4 f32); radius, maxZ, minZ (f32);
//   u8 hasMaterial; material (17 f32: diffuse, ambient, specular, emissive rgba, power); i32 count +
//   shared vertices (32 bytes each); i32 part count, then per part: i32 kind, u8 smooth, i32 length +
//   texture path, i32 count + vertices, i32 count + index triples (3 u16).
// A cache is read only when its sizes, counts and indices all check out and every float is finite.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DeviceTexture.h"
#include "gfx/DisplaySettings.h"
#include "gfx/VertexBuffer.h"

namespace banneret {

class BinaryFile;
class RenderDevice;
class TextureCache;
class XmlNode;

// 32 bytes: position, normal, texture coordinates.
struct PolyVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(PolyVertex) == 32);

struct PolyPart {
    enum Kind : int32_t { None = 0, Fan = 1, Strip = 2, Indexed = 3, Wire = 4 };

    int32_t kind = None;
    bool smooth = false;
    std::string texPath;
    Ref<DeviceTexture> texture;
    std::vector<PolyVertex> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    Ref<VertexBuffer> buffer; // made at load; null for a part with nothing to draw

    // The primitives a draw of this part sends; 0 when it has nothing to draw.
    uint32_t PrimitiveCount() const;
};

// What a model holds; a load fills a fresh one and takes it only when the whole file was good.
struct PolyModelData {
    std::string texPath;
    Ref<DeviceTexture> texture;
    std::array<float, 4> bounds2D{0, 0, 0, 0}; // min x, min y, max x, max y
    float radius = 0, maxZ = 0, minZ = 0;
    bool hasMaterial = false;
    Material material{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0f};
    std::vector<PolyVertex> sharedVertices;
    std::vector<PolyPart> parts;
    bool fromXml = false;
};

class PolyModel final : public RefCounted {
public:
    static constexpr uint32_t Fvf = 1 | 2 | 8; // position, normal, one texture coordinate set
    // A part addresses its vertices with 16-bit indices.
    static constexpr size_t MaxVertices = 65536;

    static std::string XmlPath(const std::string& name) { return "Poly/" + name + ".xml"; }
    // The cache file of an XML path: its extension (when the last "." follows the last "/") becomes
    // ".poly".
    static std::string CachePath(const std::string& xmlPath);

    // Loads "Poly/<name>": the binary cache when it exists and is not older than the XML, else the
    // XML, which then writes the cache (a failed write is ignored). Textures come from `textures`;
    // a texture path that yields no texture fails the load (E_FAIL). `error`, when given, says what
    // went wrong as "path: what".
    Result Load(TextureCache* textures, const std::string& name, std::string* error = nullptr);
    // Reads the XML model at `path` (no cache involved).
    Result LoadXml(TextureCache* textures, const std::string& path, std::string* error = nullptr);
    // Reads a model from an XML document.
    Result ReadXml(TextureCache* textures, const XmlNode& root, std::string* error = nullptr);
    // Reads the binary format; with `textures` null the texture paths are kept but not resolved.
    // E_INVALIDARG for another version or a bad size, count, index or float; the model is unchanged
    // on failure.
    Result ReadBinary(BinaryFile& file, TextureCache* textures, std::string* error = nullptr);
    // Writes the binary format to `path` through a temporary file that replaces it only when every
    // write succeeded.
    Result WriteBinary(const std::string& path) const;
    Result WriteBinary(BinaryFile& file) const;

    // Draws at `position`, turned about z by `rotation` half turns and scaled uniformly. The world
    // transform, shade mode and material are restored afterwards.
    Result Draw(RenderDevice& device, float x, float y, float z, float rotation, float scale) const;
    // Draws with a world matrix of the caller's; `scaled` renormalises the normals while drawing.
    Result DrawWorld(RenderDevice& device, const Matrix& world, bool scaled) const;

    const std::string& TexPath() const { return data.texPath; }
    DeviceTexture* Texture() const { return data.texture.Get(); }
    const std::array<float, 4>& Bounds2D() const { return data.bounds2D; }
    float Radius() const { return data.radius; }
    float MaxZ() const { return data.maxZ; }
    float MinZ() const { return data.minZ; }
    bool HasMaterial() const { return data.hasMaterial; }
    const Material& GetMaterial() const { return data.material; }
    const std::vector<PolyVertex>& SharedVertices() const { return data.sharedVertices; }
    const std::vector<PolyPart>& Parts() const { return data.parts; }
    // Whether the last Load read the XML (and not the cache).
    bool LoadedFromXml() const { return data.fromXml; }

private:
    PolyModelData data;
};

} // namespace banneret
