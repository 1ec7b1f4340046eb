/*
 * Loads poly models from XML or from a binary cache file beside it, writes that cache, and draws
 * the model part by part. Load picks the cache when it is not older than the XML; otherwise it
 * reads the XML and rewrites the cache. Both readers fill a PolyModelData copy and move it into
 * place only on success. The XML reader computes vertex normals and bounds, while the binary
 * reader takes them from the file and checks every count and index before allocating or using it.
 * Each part then gets a vertex buffer, which DrawWorld draws with the primitive type of the part's
 * kind.
 */
#include "gfx/PolyModel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "core/BinaryFile.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"

namespace banneret {

namespace {

// Only the first two bytes are checked on reading, so any cache marked 1.0 is accepted whatever
// its last two bytes.
constexpr uint8_t kVersion[4] = {1, 0, 0, 0};

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// Clamps an index read from XML into 0 .. count - 1 (count > 0).
uint16_t ClampIndex(int32_t value, size_t count) {
    // count must be at least 1. With count 5, an index of -3 becomes 0 and 7 becomes 4.
    const int64_t last = static_cast<int64_t>(count) - 1;
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, last));
}

glm::vec3 Position(const PolyVertex& v) {
    return glm::vec3(v.x, v.y, v.z);
}

// Computes the part's vertex normals from its faces.
void ComputeNormals(PolyPart& part) {
    const size_t n = part.vertices.size();
    std::vector<glm::vec3> normals(n, glm::vec3(0.0f));
    // A face whose indices reach past the vertices gets a zero normal. An odd strip triangle is
    // reversed because its vertex order runs the other way, so all faces of a strip point to the
    // same side.
    auto face = [&](size_t a, size_t b, size_t c, bool reverse) {
        glm::vec3 normal(0.0f);
        if (a < n && b < n && c < n) {
            normal = glm::vec3(PlaneFromPoints(Position(part.vertices[a]), Position(part.vertices[b]),
                                               Position(part.vertices[c])));
            if (reverse)
                normal = -normal;
        }
        for (size_t i : {a, b, c})
            if (i < n) {
                // Smooth parts sum every face that touches a vertex, while flat parts keep only
                // the last one. For example, in a 5-vertex fan, vertex 0 ends with the normal of
                // (0,3,4).
                if (part.smooth)
                    normals[i] += normal;
                else
                    normals[i] = normal;
            }
    };
    switch (part.kind) {
    case PolyPart::Fan:
        for (size_t i = 2; i < n; ++i)
            face(0, i - 1, i, false);
        break;
    case PolyPart::Strip:
        for (size_t i = 2; i < n; ++i)
            face(i - 2, i - 1, i, i % 2 == 1);
        break;
    case PolyPart::Indexed:
        for (const auto& t : part.triangles)
            face(t[0], t[1], t[2], false);
        break;
    default:
        break; // wire lines and unknown kinds keep zero normals
    }
    if (part.smooth) {
        // Vertices at exactly the same position share one normal: the sum over all of them.
        std::map<std::tuple<float, float, float>, glm::vec3> sums;
        for (size_t i = 0; i < n; ++i)
            sums[{part.vertices[i].x, part.vertices[i].y, part.vertices[i].z}] += normals[i];
        for (size_t i = 0; i < n; ++i)
            normals[i] = sums[{part.vertices[i].x, part.vertices[i].y, part.vertices[i].z}];
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 unit = SafeNormalize(normals[i]);
        part.vertices[i].nx = unit.x;
        part.vertices[i].ny = unit.y;
        part.vertices[i].nz = unit.z;
    }
}

// The GL side of a part; null when it has nothing to draw.
void MakeBuffer(PolyPart& part) {
    // The buffer is cleared first, so a part with no primitives is left without one, and DrawWorld
    // skips it.
    part.buffer = nullptr;
    if (part.PrimitiveCount() == 0)
        return;
    std::vector<uint8_t> bytes(part.vertices.size() * sizeof(PolyVertex));
    std::memcpy(bytes.data(), part.vertices.data(), bytes.size());
    std::vector<uint16_t> indices;
    // Only indexed parts carry indices, flattened three per triangle; fans, strips and wires use
    // their vertices in order.
    if (part.kind == PolyPart::Indexed)
        for (const auto& t : part.triangles)
            indices.insert(indices.end(), t.begin(), t.end());
    part.buffer =
        VertexBuffer::Create(PolyModel::Fvf, sizeof(PolyVertex), std::move(bytes), std::move(indices));
}

Color4 ReadColor(const XmlNode& e) {
    return Color4{e.GetAttrFloat("r"), e.GetAttrFloat("g"), e.GetAttrFloat("b"), e.GetAttrFloat("a")};
}

// Normals are not read from XML; ComputeNormals fills them in once the part is complete.
PolyVertex ReadVertex(const XmlNode& e) {
    PolyVertex v;
    v.x = e.GetAttrFloat("x");
    v.y = e.GetAttrFloat("y");
    v.z = e.GetAttrFloat("z");
    v.u = e.GetAttrFloat("u");
    v.v = e.GetAttrFloat("v");
    return v;
}

bool Finite(const PolyVertex& v) {
    for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
        if (!IsFinite(f))
            return false;
    return true;
}

// A texture by path; false for a path that yields none. An empty path is no texture.
bool TakeTexture(TextureCache* textures, const std::string& path, Ref<DeviceTexture>& out) {
    // An empty path, or no TextureCache, counts as success with a null texture. Only a named
    // texture that the cache cannot give is a failure.
    out = nullptr;
    if (path.empty() || !textures)
        return true;
    out = textures->Get(path).texture;
    return out != nullptr;
}

Result ReadPath(BinaryFile& file, std::string& path) {
    int32_t length = 0;
    // A negative length is rejected, and CheckCount is consulted for `length` bytes before the
    // string is sized from a value read from the file.
    if (Failed(file.ReadI32(length)) || length < 0 || !file.CheckCount(static_cast<uint64_t>(length), 1))
        return E_INVALIDARG;
    path.resize(static_cast<size_t>(length));
    return length == 0 ? S_OK : file.Read(path.data(), path.size());
}

Result ReadVertices(BinaryFile& file, std::vector<PolyVertex>& vertices) {
    int32_t count = 0;
    // A count above MaxVertices, or one that CheckCount turns down, fails before any vertex is
    // allocated.
    if (Failed(file.ReadI32(count)) || count < 0 || static_cast<size_t>(count) > PolyModel::MaxVertices ||
        !file.CheckCount(static_cast<uint64_t>(count), sizeof(PolyVertex)))
        return E_INVALIDARG;
    vertices.resize(static_cast<size_t>(count));
    for (PolyVertex& v : vertices) {
        // Each vertex is eight floats in the order x, y, z, nx, ny, nz, u, v; WriteVertices uses
        // the same order.
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v})
            if (Failed(file.ReadF32(*f)))
                return E_INVALIDARG;
        // A NaN or infinity in any vertex rejects the whole file.
        if (!Finite(v))
            return E_INVALIDARG;
    }
    return S_OK;
}

Result WritePath(BinaryFile& file, const std::string& path) {
    if (Result r = file.WriteI32(static_cast<int32_t>(path.size())); Failed(r))
        return r;
    return path.empty() ? S_OK : file.Write(path.data(), path.size());
}

Result WriteVertices(BinaryFile& file, const std::vector<PolyVertex>& vertices) {
    if (Result r = file.WriteI32(static_cast<int32_t>(vertices.size())); Failed(r))
        return r;
    for (const PolyVertex& v : vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            if (Result r = file.WriteF32(f); Failed(r))
                return r;
    return S_OK;
}

// The last-write time of a data file; 0 when it cannot be had.
std::filesystem::file_time_type WriteTime(const std::string& path, bool& exists) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(ResolvePath(path), ec);
    exists = !ec;
    return ec ? std::filesystem::file_time_type{} : t;
}

} // namespace

// Fans and strips give n - 2 triangles and wires give n - 1 lines, so 5 vertices give 3 or 4. An
// indexed part with no vertices gives 0 whatever its triangles.
uint32_t PolyPart::PrimitiveCount() const {
    const size_t n = vertices.size();
    switch (kind) {
    case Fan:
    case Strip:
        return n >= 3 ? static_cast<uint32_t>(n - 2) : 0;
    case Wire:
        return n >= 2 ? static_cast<uint32_t>(n - 1) : 0;
    case Indexed:
        return n > 0 ? static_cast<uint32_t>(triangles.size()) : 0;
    default:
        return 0;
    }
}

// The extension is replaced only when its dot comes after the last slash: "m/tank.xml" gives
// "m/tank.poly", and "a.b/tank" gives "a.b/tank.poly".
std::string PolyModel::CachePath(const std::string& xmlPath) {
    const size_t dot = xmlPath.rfind('.');
    const size_t slash = xmlPath.find_last_of("/\\");
    std::string base = xmlPath;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    return base + ".poly";
}

Result PolyModel::Load(TextureCache* textures, const std::string& name, std::string* error) {
    const std::string xml = XmlPath(name);
    const std::string cache = CachePath(xml);
    bool xmlExists = false, cacheExists = false;
    const auto xmlTime = WriteTime(xml, xmlExists);
    const auto cacheTime = WriteTime(cache, cacheExists);
    // A cache older than its XML was made from an earlier version of the model: it is made again.
    if (cacheExists && !(xmlExists && xmlTime > cacheTime)) {
        // The cache is used when its XML is missing or not newer, equal times included. Once the
        // cache is chosen, a failure to open or read it is an error, with no fallback to the XML.
        BinaryFile file;
        if (Failed(file.Open(cache))) {
            SetError(error, cache + ": cannot be read");
            return E_FAIL;
        }
        return ReadBinary(file, textures, error);
    }
    if (Result r = LoadXml(textures, xml, error); Failed(r))
        return r;
    WriteBinary(cache); // a failed write leaves no file behind and is otherwise ignored
    return S_OK;
}

Result PolyModel::LoadXml(TextureCache* textures, const std::string& path, std::string* error) {
    XmlNode root;
    if (Failed(root.Load(path))) {
        SetError(error, path + ": " + XmlNode::LastError());
        return E_FAIL;
    }
    return ReadXml(textures, root, error);
}

Result PolyModel::ReadXml(TextureCache* textures, const XmlNode& root, std::string* error) {
    if (root.IsEmpty())
        return E_POINTER;
    auto where = [&](const XmlNode& at) { return at.DocumentPath() + ":" + std::to_string(at.GetLine()); };
    // The model's data is replaced only at the end, so any failure below leaves the previous model
    // as it was.
    PolyModelData read;
    read.texPath = root.GetAttrString("tex");
    if (!TakeTexture(textures, read.texPath, read.texture)) {
        SetError(error, where(root) + ": the model texture \"" + read.texPath + "\" cannot be loaded");
        return E_FAIL;
    }
    // Any one of these colour elements gives the model a material, and colours not given keep
    // Material's defaults. The first letter tells the names apart, with Specular as the remaining
    // case; only Specular carries the power.
    for (const char* colour : {"Diffuse", "Ambient", "Specular", "Emissive"}) {
        XmlNode e;
        if (Failed(root.SelectNode(colour, e)) || e.IsEmpty())
            continue;
        read.hasMaterial = true;
        const Color4 c = ReadColor(e);
        if (colour[0] == 'D')
            read.material.diffuse = c;
        else if (colour[0] == 'A')
            read.material.ambient = c;
        else if (colour[0] == 'E')
            read.material.emissive = c;
        else {
            read.material.specular = c;
            read.material.power = e.GetAttrFloat("pow");
        }
    }
    XmlNodeList shared;
    shared.SelectNodes(root, "V");
    for (int32_t i = 0; i < shared.Count(); ++i)
        read.sharedVertices.push_back(ReadVertex(shared.Item(i)));
    XmlNodeList polys;
    polys.SelectNodes(root, "Poly");
    if (polys.Count() == 0) {
        SetError(error, where(root) + ": a model needs at least one Poly element");
        return E_FAIL;
    }
    for (int32_t p = 0; p < polys.Count(); ++p) {
        const XmlNode e = polys.Item(p);
        PolyPart part;
        const std::string type = e.GetAttrString("type");
        part.kind = type == "fan"     ? PolyPart::Fan
                    : type == "strip" ? PolyPart::Strip
                    : type == "index" ? PolyPart::Indexed
                    : type == "wire"  ? PolyPart::Wire
                                      : PolyPart::None;
        // The "glow" attribute selects smooth shading.
        part.smooth = e.GetAttrInt("glow") != 0;
        part.texPath = e.GetAttrString("tex");
        if (!TakeTexture(textures, part.texPath, part.texture)) {
            SetError(error, where(e) + ": the part texture \"" + part.texPath + "\" cannot be loaded");
            return E_FAIL;
        }
        XmlNodeList list;
        list.SelectNodes(e, "V");
        // This is checked before any vertex is read, which keeps every clamped index within 16
        // bits.
        if (static_cast<size_t>(list.Count()) > MaxVertices) {
            SetError(error, where(e) + ": more than 65536 vertices in one part");
            return E_INVALIDARG;
        }
        for (int32_t i = 0; i < list.Count(); ++i)
            part.vertices.push_back(ReadVertex(list.Item(i)));
        list.SelectNodes(e, "I");
        if (list.Count() > 0 && part.kind == PolyPart::None)
            part.kind = PolyPart::Indexed;
        // Triangles of a part without vertices have nothing to refer to.
        for (int32_t i = 0; i < list.Count() && !part.vertices.empty(); ++i) {
            const XmlNode t = list.Item(i);
            const size_t n = part.vertices.size();
            part.triangles.push_back({ClampIndex(t.GetAttrInt("a"), n), ClampIndex(t.GetAttrInt("b"), n),
                                      ClampIndex(t.GetAttrInt("c"), n)});
        }
        if (!part.triangles.empty())
            part.kind = PolyPart::Indexed;
        ComputeNormals(part);
        // The bounds cover the vertices of all parts, in model space, but not the shared V
        // elements. The radius is the largest distance of any part vertex from the model's origin.
        for (const PolyVertex& v : part.vertices) {
            read.bounds2D[0] = std::min(read.bounds2D[0], v.x);
            read.bounds2D[1] = std::min(read.bounds2D[1], v.y);
            read.bounds2D[2] = std::max(read.bounds2D[2], v.x);
            read.bounds2D[3] = std::max(read.bounds2D[3], v.y);
            read.radius = std::max(read.radius, glm::length(Position(v)));
            read.maxZ = std::max(read.maxZ, v.z);
            read.minZ = std::min(read.minZ, v.z);
        }
        MakeBuffer(part);
        read.parts.push_back(std::move(part));
    }
    read.fromXml = true;
    data = std::move(read);
    return S_OK;
}

Result PolyModel::ReadBinary(BinaryFile& file, TextureCache* textures, std::string* error) {
    const std::string path = file.Path();
    auto bad = [&](const std::string& what) {
        SetError(error, path + ": " + what);
        return E_INVALIDARG;
    };
    uint8_t version[4] = {};
    // The file holds, in WriteBinary's order: the version, the model texture path, 7 bounds
    // floats, the material flag and 17 material floats, the shared vertices, and then the parts.
    if (Failed(file.Read(version, 4)) || version[0] != kVersion[0] || version[1] != kVersion[1])
        return bad("not a model cache of version 1.0");
    PolyModelData read;
    if (Failed(ReadPath(file, read.texPath)))
        return bad("bad model texture path");
    // The seven floats are bounds2D (4 floats), radius, maxZ and minZ, as WriteBinary puts them.
    float head[7] = {};
    for (float& f : head)
        if (Failed(file.ReadF32(f)) || !IsFinite(f))
            return bad("bad bounds");
    std::copy(head, head + 4, read.bounds2D.begin());
    read.radius = head[4];
    read.maxZ = head[5];
    read.minZ = head[6];
    uint8_t flag = 0;
    if (Failed(file.ReadU8(flag)) || flag > 1)
        return bad("bad material flag");
    read.hasMaterial = flag != 0;
    // The material floats come as diffuse, ambient, specular and emissive (r, g, b, a each), then
    // power. They are read and checked even when the flag is 0.
    float m[17] = {};
    for (float& f : m)
        if (Failed(file.ReadF32(f)) || !IsFinite(f))
            return bad("bad material");
    read.material = Material{{m[0], m[1], m[2], m[3]},
                             {m[4], m[5], m[6], m[7]},
                             {m[8], m[9], m[10], m[11]},
                             {m[12], m[13], m[14], m[15]},
                             m[16]};
    if (Failed(ReadVertices(file, read.sharedVertices)))
        return bad("bad shared vertices");
    // The minimum is 4 + 1 + 4 + 4 + 4 = 17 bytes: the kind, the smooth byte, and the path, vertex
    // and triangle counts.
    int32_t partCount = 0;
    // A part takes at least 17 bytes (kind, smooth, three counts).
    if (Failed(file.ReadI32(partCount)) || partCount < 0 ||
        !file.CheckCount(static_cast<uint64_t>(partCount), 17))
        return bad("bad part count");
    read.parts.resize(static_cast<size_t>(partCount));
    for (PolyPart& part : read.parts) {
        uint8_t smooth = 0;
        // The kind must be a known value from None to Wire; anything else rejects the file.
        if (Failed(file.ReadI32(part.kind)) || part.kind < PolyPart::None || part.kind > PolyPart::Wire)
            return bad("bad part kind");
        if (Failed(file.ReadU8(smooth)) || smooth > 1)
            return bad("bad part flag");
        part.smooth = smooth != 0;
        if (Failed(ReadPath(file, part.texPath)))
            return bad("bad part texture path");
        // Normals are taken from the file as they were written, not recomputed.
        if (Failed(ReadVertices(file, part.vertices)))
            return bad("bad part vertices");
        int32_t count = 0;
        // Each triangle takes 6 bytes: three uint16 indices.
        if (Failed(file.ReadI32(count)) || count < 0 || !file.CheckCount(static_cast<uint64_t>(count), 6))
            return bad("bad triangle count");
        part.triangles.resize(static_cast<size_t>(count));
        for (auto& t : part.triangles)
            for (uint16_t& i : t)
                if (Failed(file.ReadU16(i)) || i >= part.vertices.size())
                    return bad("a triangle index beyond the part's vertices");
    }
    // Textures last, once the whole file checked out.
    if (textures) {
        if (!TakeTexture(textures, read.texPath, read.texture)) {
            SetError(error, path + ": the model texture \"" + read.texPath + "\" cannot be loaded");
            return E_FAIL;
        }
        for (PolyPart& part : read.parts)
            if (!TakeTexture(textures, part.texPath, part.texture)) {
                SetError(error, path + ": the part texture \"" + part.texPath + "\" cannot be loaded");
                return E_FAIL;
            }
    }
    // Buffers are made even when no TextureCache was given, in which case every texture stays
    // null.
    for (PolyPart& part : read.parts)
        MakeBuffer(part);
    read.fromXml = false;
    data = std::move(read);
    return S_OK;
}

Result PolyModel::WriteBinary(const std::string& path) const {
    BinaryFile file;
    if (Result r = file.Create(path); Failed(r))
        return r;
    if (Result r = WriteBinary(file); Failed(r))
        return r; // closing without a commit removes the temporary file
    return file.Commit();
}

Result PolyModel::WriteBinary(BinaryFile& file) const {
    Result r = file.Write(kVersion, 4);
    // Only the first failure is kept. If writing the texture path fails, the later writes still
    // run but their results are ignored, and that first failure is returned so the caller does not
    // commit.
    auto put = [&](Result next) {
        if (Succeeded(r))
            r = next;
    };
    put(WritePath(file, data.texPath));
    for (float f : data.bounds2D)
        put(file.WriteF32(f));
    put(file.WriteF32(data.radius));
    put(file.WriteF32(data.maxZ));
    put(file.WriteF32(data.minZ));
    put(file.WriteU8(data.hasMaterial ? 1 : 0));
    for (const Color4& c :
         {data.material.diffuse, data.material.ambient, data.material.specular, data.material.emissive})
        for (float f : {c.r, c.g, c.b, c.a})
            put(file.WriteF32(f));
    put(file.WriteF32(data.material.power));
    put(WriteVertices(file, data.sharedVertices));
    put(file.WriteI32(static_cast<int32_t>(data.parts.size())));
    for (const PolyPart& part : data.parts) {
        put(file.WriteI32(part.kind));
        put(file.WriteU8(part.smooth ? 1 : 0));
        put(WritePath(file, part.texPath));
        put(WriteVertices(file, part.vertices));
        put(file.WriteI32(static_cast<int32_t>(part.triangles.size())));
        for (const auto& t : part.triangles)
            for (uint16_t i : t)
                put(file.WriteU16(i));
    }
    return r;
}

Result PolyModel::Draw(RenderDevice& device, float x, float y, float z, float rotation, float scale) const {
    Matrix world = MatrixIdentity();
    if (scale != 1.0f)
        world = MatrixScaling(scale, scale, scale);
    if (rotation != 0.0f)
        world = MatrixMultiply(world, MatrixRotationZ(static_cast<float>(rotation * kPi)));
    world = MatrixMultiply(world, MatrixTranslation(x, y, z));
    // Only a scale other than 1 asks DrawWorld to renormalize normals.
    return DrawWorld(device, world, scale != 1.0f);
}

Result PolyModel::DrawWorld(RenderDevice& device, const Matrix& world, bool scaled) const {
    TransformSaver keepWorld(device, TransformState::World);
    RenderStateSaver keepShade(device, RenderState::ShadeMode);
    // A scaled model keeps unit normals, so its lighting does not change with its size.
    RenderStateSaver keepNormalize(device, RenderState::NormalizeNormals);
    if (scaled)
        device.SetRenderState(RenderState::NormalizeNormals, 1);
    device.SetTransform(TransformState::World, world);
    // The material is set, and so restored, only when the model has one; otherwise the device's
    // current material stays in effect.
    const Material savedMaterial = device.GetMaterial();
    if (data.hasMaterial)
        device.SetMaterial(data.material);
    Result result = S_OK;
    for (const PolyPart& part : data.parts) {
        const uint32_t primitives = part.PrimitiveCount();
        // A part of kind None has neither primitives nor a buffer, so it always lands here.
        if (!part.buffer || primitives == 0)
            continue; // nothing to draw
        // A part without a texture of its own shows the model's.
        device.SetTexture(part.texture ? part.texture.Get() : data.texture.Get());
        device.SetRenderState(RenderState::ShadeMode, part.smooth ? ShadeMode::Gouraud : ShadeMode::Flat);
        device.SetVertexFormat(Fvf);
        Result r = S_OK;
        switch (part.kind) {
        case PolyPart::Fan:
            r = device.DrawBuffer(*part.buffer, PrimitiveType::TriangleFan, 0, primitives, false);
            break;
        case PolyPart::Strip:
            r = device.DrawBuffer(*part.buffer, PrimitiveType::TriangleStrip, 0, primitives, false);
            break;
        case PolyPart::Wire:
            r = device.DrawBuffer(*part.buffer, PrimitiveType::LineStrip, 0, primitives, false);
            break;
        case PolyPart::Indexed:
            // Only indexed parts ask for the buffer's indices, since those are the only parts that
            // MakeBuffer gave any.
            r = device.DrawBuffer(*part.buffer, PrimitiveType::TriangleList, 0, primitives, true);
            break;
        default:
            break;
        }
        // A failing part does not stop the rest; the last failure is returned.
        if (Failed(r))
            result = r;
    }
    if (data.hasMaterial)
        device.SetMaterial(savedMaterial);
    return result;
}

} // namespace banneret
