/*
 * Tests PolyModel, which builds a model of textured parts from an XML file or from a binary
 * ".poly" cache beside it, and PolyModelCache, which shares loaded models by name and by number.
 * Load reads the cache when it is newer than the XML, and otherwise reads the XML and writes the
 * cache anew; both routes must give the same parts, and a bad cache is refused without changing
 * the model. Other tests trace how a part's kind follows its "type" attribute, how indices are
 * clamped, how normals and material defaults are derived, and that every shipped model loads. The
 * fixture's game root is a scratch folder holding a 4 x 4 white texture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "TestPaths.h"
#include "core/BinaryFile.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PolyModel.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {
namespace {

namespace fs = std::filesystem;

// Models written into a scratch game folder that also holds the 4 x 4 texture "Tex/t.png".
class PolyModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(test::WriteImage(scratch / "Tex/t.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; }));
        // The image is written through the scratch path itself, so the root may be set after it;
        // it only has to be set before any model or texture is looked up.
        gameRoot.Set(scratch.Path().string());
    }

    void WriteModel(const std::string& name, const std::string& body, const std::string& tex = "Tex/t.png") {
        // The model's texture goes in the Model element's tex attribute, and the file lands in
        // Poly/, where Load finds a model by its bare name.
        scratch.Write("Poly/" + name + ".xml", "<Model tex=\"" + tex + "\">" + body + "</Model>");
    }
    // The body is wrapped without a tex attribute, and the model comes back even when ReadXml
    // gives the expected failure, so a caller can look at what is left.
    Ref<PolyModel> FromText(const std::string& body, Result expected = S_OK) {
        XmlNode root;
        EXPECT_EQ(root.LoadText("<Model>" + body + "</Model>"), S_OK);
        Ref<PolyModel> model = MakeRef<PolyModel>();
        EXPECT_EQ(model->ReadXml(&textures, root), expected) << body;
        return model;
    }
    static std::vector<uint8_t> Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Reads `bytes` as a cache file into `model`.
    Result ReadBytes(const std::vector<uint8_t>& bytes, PolyModel& model) {
        const fs::path path = scratch / "Poly/bytes.poly";
        // The temporary ofstream is flushed and closed at the end of this statement, before
        // BinaryFile opens the same file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        BinaryFile file;
        // BinaryFile takes the path relative to the game root, not the scratch path written to
        // above.
        EXPECT_EQ(file.Open("Poly/bytes.poly"), S_OK);
        return model.ReadBinary(file, &textures);
    }

    test::ScratchDir scratch;
    GraphicsDevice device;
    TextureCache textures{&device};
    test::ScopedGameRoot gameRoot;
};

// Four vertices spanning x 1..3 and y 1..4, with only the third lifted to z = 2.
const std::string kQuad =
    "<V x=\"1\" y=\"1\" z=\"0\"/><V x=\"3\" y=\"1\" z=\"0\"/><V x=\"3\" y=\"4\" z=\"2\"/>"
    "<V x=\"1\" y=\"4\" z=\"0\"/>";

TEST_F(PolyModelTest, XmlPartsClampIndicesAndChooseTheirKind) {
    Ref<PolyModel> model =
        FromText("<Poly type=\"index\">" + kQuad +
                 "<I a=\"0\" b=\"1\" c=\"99\"/><I a=\"-5\" b=\"2\" c=\"3\"/></Poly>" + "<Poly type=\"fan\">" +
                 kQuad + "<I a=\"0\" b=\"1\" c=\"2\"/></Poly>" + // indexed after all
                 "<Poly type=\"strip\">" + kQuad + "</Poly>" + "<Poly type=\"bogus\">" + kQuad + "</Poly>" +
                 "<Poly>" + kQuad + "<I a=\"1\" b=\"2\" c=\"3\"/></Poly>" +
                 "<Poly type=\"index\"><I a=\"0\" b=\"1\" c=\"2\"/></Poly>" + // no vertices: nothing to draw
                 "<Poly type=\"wire\"><V x=\"0\" y=\"0\" z=\"0\"/></Poly>");  // one point: no line
    const auto& parts = model->Parts();
    ASSERT_EQ(parts.size(), 7u);
    using T = std::array<uint16_t, 3>;
    // Indices are clamped into 0..3 of the four vertices: c = 99 becomes 3 and a = -5 becomes 0.
    EXPECT_EQ(parts[0].triangles, (std::vector<T>{{0, 1, 3}, {0, 2, 3}}));
    struct Expect {
        int32_t kind;
        uint32_t primitives;
    };
    // A fan with index elements is read as indexed, a strip of four vertices makes 4 - 2 = 2
    // triangles, an unknown type gives None, and a part with no type but with indices is indexed.
    const std::vector<Expect> expected{{PolyPart::Indexed, 2}, {PolyPart::Indexed, 1}, {PolyPart::Strip, 2},
                                       {PolyPart::None, 0},    {PolyPart::Indexed, 1}, {PolyPart::Indexed, 0},
                                       {PolyPart::Wire, 0}};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].kind, expected[i].kind) << i;
        EXPECT_EQ(parts[i].PrimitiveCount(), expected[i].primitives) << i;
        // A vertex buffer exists exactly for the parts with something to draw.
        EXPECT_EQ(parts[i].buffer != nullptr, expected[i].primitives > 0) << i;
    }
    // With no vertices the part keeps no triangle at all, not even a clamped one.
    EXPECT_TRUE(parts[5].triangles.empty());

    // The origin is always inside the bounds, however the vertices lie.
    EXPECT_EQ(model->Bounds2D(), (std::array<float, 4>{0, 0, 3, 4}));
    // The vertices start at (1, 1), yet the bounds run from the origin to (3, 4); the radius is
    // the distance of the farthest vertex, (3, 4, 2): 9 + 16 + 4 = 29.
    EXPECT_FLOAT_EQ(model->Radius(), std::sqrt(29.0f));
    EXPECT_FLOAT_EQ(model->MaxZ(), 2);
    EXPECT_FLOAT_EQ(model->MinZ(), 0);
    // No material element was given.
    EXPECT_FALSE(model->HasMaterial());

    // No part at all.
    FromText(kQuad, E_FAIL);
}

TEST_F(PolyModelTest, NormalsFollowTheFacesAndSmoothPartsWeld) {
    // A unit square in the z = 0 plane, wound so that cross(b - a, c - a) points to +z.
    const std::string square =
        "<V x=\"0\" y=\"0\" z=\"0\"/><V x=\"1\" y=\"0\" z=\"0\"/><V x=\"0\" y=\"1\" z=\"0\"/>"
        "<V x=\"1\" y=\"1\" z=\"0\"/>";
    // Two faces of a roof meeting at the ridge (vertices 1 and 2 of each face coincide).
    const std::string roof =
        "<V x=\"0\" y=\"0\" z=\"0\"/><V x=\"1\" y=\"0\" z=\"1\"/><V x=\"1\" y=\"1\" z=\"1\"/>"
        "<V x=\"2\" y=\"0\" z=\"0\"/><V x=\"1\" y=\"0\" z=\"1\"/><V x=\"1\" y=\"1\" z=\"1\"/>"
        "<I a=\"0\" b=\"1\" c=\"2\"/><I a=\"3\" b=\"5\" c=\"4\"/>";
    // Four parts: the square as a strip, the roof flat, the same roof with glow="1" as the smooth
    // one, and the square as a wire.
    Ref<PolyModel> model = FromText("<Poly type=\"strip\">" + square + "</Poly><Poly type=\"index\">" + roof +
                                    "</Poly><Poly type=\"index\" glow=\"1\">" + roof +
                                    "</Poly><Poly type=\"wire\">" + square + "</Poly>");
    auto normal = [&](size_t part, size_t v) {
        const PolyVertex& p = model->Parts()[part].vertices[v];
        return std::array<float, 3>{p.nx, p.ny, p.nz};
    };
    // The strip's second face is wound the other way and reversed: every vertex faces +z.
    for (size_t v = 0; v < 4; ++v)
        EXPECT_EQ(normal(0, v), (std::array<float, 3>{0, 0, 1})) << v;
    // Flat: each face keeps its own normal; smooth: the ridge vertices share the sum, straight up.
    const float s = std::sqrt(0.5f);
    // Face (0, 1, 2) has edges (1, 0, 1) and (1, 1, 1), whose cross product (-1, 0, 1) normalises
    // to (-s, 0, s); face (3, 5, 4) gives (s, 0, s), so vertex 4 leans to +x.
    EXPECT_NEAR(normal(1, 1)[0], -s, 1e-6f);
    EXPECT_NEAR(normal(1, 4)[0], s, 1e-6f);
    // In the smooth part the coincident ridge vertices 1 and 4 take (-s, 0, s) + (s, 0, s) = (0,
    // 0, 2s), normalised to (0, 0, 1).
    EXPECT_EQ(normal(2, 1), normal(2, 4));
    EXPECT_NEAR(normal(2, 1)[2], 1.0f, 1e-6f);
    EXPECT_NEAR(normal(2, 0)[0], -s, 1e-6f); // not coincident with anything
    // Wire lines have no normals.
    EXPECT_EQ(normal(3, 0), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(PolyModelTest, MaterialColoursLeftOutAreWhite) {
    Ref<PolyModel> model =
        FromText("<Diffuse r=\"0.5\" g=\"0.25\" b=\"0\" a=\"1\"/><Specular r=\"0\" g=\"0\" "
                 "b=\"0\" a=\"1\" pow=\"8\"/><Poly>" +
                 kQuad + "</Poly>");
    ASSERT_TRUE(model->HasMaterial());
    const Material& m = model->GetMaterial();
    EXPECT_EQ(m.diffuse, (Color4{0.5f, 0.25f, 0, 1}));
    // Only diffuse and specular were given; ambient and emissive fill in as opaque white.
    EXPECT_EQ(m.ambient, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(m.emissive, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(m.specular, (Color4{0, 0, 0, 1}));
    // The specular element's pow attribute is the power.
    EXPECT_FLOAT_EQ(m.power, 8);
}

TEST_F(PolyModelTest, TheCacheIsWrittenOnceAndReadBackTheSame) {
    // The Emissive element gives the model a material, and the V outside any Poly becomes its one
    // shared vertex.
    WriteModel("house", "<Emissive r=\"0\" g=\"0\" b=\"0\" a=\"1\"/><V x=\"9\" y=\"9\" z=\"9\"/>"
                        "<Poly type=\"index\" glow=\"1\" tex=\"Tex/t.png\">" +
                            kQuad + "<I a=\"0\" b=\"1\" c=\"2\"/></Poly><Poly type=\"fan\">" + kQuad +
                            "</Poly>");
    Ref<PolyModel> first = MakeRef<PolyModel>();
    // With no cache yet, the first load reads the XML and writes Poly/house.poly.
    ASSERT_EQ(first->Load(&textures, "house"), S_OK);
    EXPECT_TRUE(first->LoadedFromXml());
    ASSERT_TRUE(fs::exists(scratch / "Poly/house.poly"));
    const std::vector<uint8_t> written = Bytes(scratch / "Poly/house.poly");
    // The file opens with a 32-bit little-endian 1, the version field that the other-version case
    // below changes.
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));

    Ref<PolyModel> second = MakeRef<PolyModel>();
    ASSERT_EQ(second->Load(&textures, "house"), S_OK);
    // The cache now exists and is newer, so the second model is read from it.
    EXPECT_FALSE(second->LoadedFromXml());
    EXPECT_EQ(second->TexPath(), "Tex/t.png");
    EXPECT_EQ(second->Texture(), first->Texture());
    EXPECT_EQ(second->Bounds2D(), first->Bounds2D());
    EXPECT_EQ(second->Radius(), first->Radius());
    EXPECT_EQ(second->GetMaterial(), first->GetMaterial());
    EXPECT_EQ(second->SharedVertices().size(), 1u);
    ASSERT_EQ(second->Parts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const PolyPart &a = first->Parts()[i], &b = second->Parts()[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.smooth, b.smooth);
        EXPECT_EQ(a.texPath, b.texPath);
        EXPECT_EQ(a.triangles, b.triangles);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        // Vertex records are compared as raw bytes, so every field, normals included, must come
        // back exactly.
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(PolyVertex)),
                  0);
    }
    // Written again from the cache, the file is the same byte for byte; no temporary file is left.
    ASSERT_EQ(second->WriteBinary("Poly/again.poly"), S_OK);
    // again.poly matches house.poly byte for byte.
    EXPECT_EQ(Bytes(scratch / "Poly/again.poly"), written);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch / "Poly"))
        ++files;
    // house.xml, house.poly and again.poly; a temporary left from writing would make a fourth.
    EXPECT_EQ(files, 3);

    // An XML edited after the cache was written is read again, and the cache made anew.
    WriteModel("house", "<Poly type=\"strip\">" + kQuad + "</Poly>");
    // The XML's time is set 5 seconds after the cache's so it is surely the newer file, whatever
    // the clock's resolution.
    fs::last_write_time(scratch / "Poly/house.xml",
                        fs::last_write_time(scratch / "Poly/house.poly") + std::chrono::seconds(5));
    Ref<PolyModel> edited = MakeRef<PolyModel>();
    ASSERT_EQ(edited->Load(&textures, "house"), S_OK);
    EXPECT_TRUE(edited->LoadedFromXml());
    EXPECT_EQ(edited->Parts().size(), 1u);
    // The cache was rewritten from the one-part strip model.
    EXPECT_NE(Bytes(scratch / "Poly/house.poly"), written);

    // A cache of another version fails the load; the XML is not consulted.
    std::vector<uint8_t> other = written;
    // Setting byte 1 raises the little-endian version from 1 to 257.
    other[1] = 1;
    std::ofstream(scratch / "Poly/house.poly", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    // Now the cache is the newer file, so Load reads it and fails on the version instead of going
    // back to the XML.
    fs::last_write_time(scratch / "Poly/house.poly",
                        fs::last_write_time(scratch / "Poly/house.xml") + std::chrono::seconds(5));
    Ref<PolyModel> refused = MakeRef<PolyModel>();
    std::string error;
    EXPECT_EQ(refused->Load(&textures, "house", &error), E_INVALIDARG);
    EXPECT_NE(error.find("house.poly: not a model cache"), std::string::npos) << error;
}

TEST_F(PolyModelTest, BadCachesAreRefusedAndLeaveTheModelAsItWas) {
    WriteModel("m",
               "<Poly type=\"index\" tex=\"Tex/t.png\">" + kQuad + "<I a=\"0\" b=\"1\" c=\"2\"/></Poly>");
    Ref<PolyModel> good = MakeRef<PolyModel>();
    ASSERT_EQ(good->Load(&textures, "m"), S_OK);
    // m has one indexed part of four vertices and one triangle, and no shared vertices.
    const std::vector<uint8_t> bytes = Bytes(scratch / "Poly/m.poly");
    // Offsets: texture path length at 4, part count after the shared vertices, then the part.
    const size_t texLength = 4, sharedCount = 8 + 9 + 28 + 1 + 68, partCount = sharedCount + 4;
    // Traced: sharedCount = 8 + 9 + 28 + 1 + 68 = 114, where 8 + 9 covers the version, the path
    // length and "Tex/t.png"; partCount = 118, kind = 122, partTex = 127, vertexCount = 127 + 4 +
    // 9 = 140, four 32-byte vertices reach triangleCount = 272, firstIndex = 276, and one triangle
    // of three 16-bit indices ends the file at 282.
    const size_t kind = partCount + 4, partTex = kind + 5, vertexCount = partTex + 4 + 9,
                 triangleCount = vertexCount + 4 + 4 * 32, firstIndex = triangleCount + 4;
    ASSERT_EQ(bytes.size(), firstIndex + 6);
    // Returns a copy of the good file with the patch written over it at the offset, leaving the
    // good bytes for the next case.
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = bytes;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Patches are little-endian: FF FF 00 00 is 65535, four FF bytes are -1, 00 00 00 01 is
    // 16777216, 00 00 00 40 is 1073741824, and 01 00 01 00 is 65537, one more vertex than 16-bit
    // indices reach; index 4 lies past vertices 0..3, and the two float patches are an IEEE quiet
    // NaN and +infinity.
    std::vector<Case> cases{
        {"texture path longer than the file", with(texLength, {0xFF, 0xFF, 0, 0})},
        {"negative texture path length", with(texLength, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative shared vertex count", with(sharedCount, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"part count beyond the file", with(partCount, {0, 0, 0, 1})},
        {"unknown part kind", with(kind, {7, 0, 0, 0})},
        {"part texture path beyond the file", with(partTex, {0, 0, 0, 0x40})},
        {"vertex count beyond the file", with(vertexCount, {5, 0, 0, 0})},
        {"more vertices than 16-bit indices reach", with(vertexCount, {1, 0, 1, 0})},
        {"triangle count beyond the file", with(triangleCount, {2, 0, 0, 0})},
        {"index beyond the vertices", with(firstIndex, {4, 0})},
        {"NaN coordinate", with(vertexCount + 4, {0, 0, 0xC0, 0x7F})},
        {"infinite bound", with(8 + 9, {0, 0, 0x80, 0x7F})},
    };
    // Prefixes of 0, 7, 14 and more bytes, all shorter than the 282-byte file, must each be
    // refused.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        cases.push_back({"cut short", std::vector<uint8_t>(
                                          bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))});
    for (const Case& c : cases) {
        Ref<PolyModel> model = MakeRef<PolyModel>();
        // The model is first loaded from the good file, so a refusal that changed it would show as
        // a wrong part count or texture path.
        ASSERT_EQ(ReadBytes(bytes, *model), S_OK);
        EXPECT_EQ(ReadBytes(c.bytes, *model), E_INVALIDARG) << c.what << " (" << c.bytes.size() << " bytes)";
        EXPECT_EQ(model->Parts().size(), 1u) << c.what;
        EXPECT_EQ(model->TexPath(), "Tex/t.png") << c.what;
    }
    // A texture that cannot be had fails the load.
    WriteModel("bare", "<Poly>" + kQuad + "</Poly>", "Tex/none.png");
    // The XML names an image that does not exist, so Load fails and no cache is written for it.
    Ref<PolyModel> bare = MakeRef<PolyModel>();
    EXPECT_EQ(bare->Load(&textures, "bare"), E_FAIL);
    EXPECT_FALSE(fs::exists(scratch / "Poly/bare.poly"));
}

TEST_F(PolyModelTest, CachePathsAndTheModelCache) {
    // The ".xml" ending is replaced, a name without one gains ".poly", and a dot in a folder name
    // is not taken for an extension.
    EXPECT_EQ(PolyModel::CachePath("Poly/tree.xml"), "Poly/tree.poly");
    EXPECT_EQ(PolyModel::CachePath("Poly.d/tree"), "Poly.d/tree.poly");
    EXPECT_EQ(PolyModel::CachePath("tree"), "tree.poly");

    WriteModel("tree", "<Poly>" + kQuad + "</Poly>");
    PolyModelCache cache{&textures};
    Ref<PolyModel> tree = cache.Get("tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(cache.Get("tree"), tree);
    // The second Get was served without another load.
    EXPECT_EQ(cache.LoadCount(), 1);
    // A name with no XML gives an empty Ref.
    EXPECT_FALSE(cache.Get("nothing"));
    cache.Clear();
    Ref<PolyModel> again = cache.Get("tree");
    ASSERT_TRUE(again);
    // The first Get wrote tree.poly, so the reload after Clear comes from that file.
    EXPECT_FALSE(again->LoadedFromXml()); // from the cache file this time
    EXPECT_EQ(tree->Parts().size(), 1u);  // the holder's model lives on
}

TEST_F(PolyModelTest, TheModelCacheNumbersItsNames) {
    WriteModel("tree", "<Poly>" + kQuad + "</Poly>");
    WriteModel("rock", "<Poly>" + kQuad + "</Poly>");
    PolyModelCache cache{&textures};
    // Names are numbered from 1 in the order they are first asked for, whether the model loads or not.
    Ref<PolyModel> tree = cache.Get("tree");
    // Request gives rock the next number without handing back a model.
    cache.Request("rock");
    EXPECT_FALSE(cache.Get("nothing"));
    EXPECT_EQ(cache.IdOf("tree"), 1);
    EXPECT_EQ(cache.IdOf("rock"), 2);
    // "nothing" was numbered by Get even though it failed to load, and "bush" is numbered by IdOf
    // alone.
    EXPECT_EQ(cache.IdOf("nothing"), 3);
    EXPECT_EQ(cache.IdOf("bush"), 4);
    // An empty name gets 0, which GetById treats as unknown.
    EXPECT_EQ(cache.IdOf(""), 0);
    EXPECT_EQ(cache.NameOf(2), "rock");

    EXPECT_EQ(cache.GetById(1), tree); // the same shared model
    ASSERT_TRUE(cache.GetById(2));
    EXPECT_EQ(cache.GetById(2), cache.Get("rock"));
    // Id 3 is named but its model fails to load, ids 5 and 1000 were never given, and 0 and -1 are
    // not ids.
    for (int32_t unknown : {0, -1, 3, 5, 1000})
        EXPECT_FALSE(cache.GetById(unknown)) << unknown;

    // A clear drops the models, not the numbers: an id still fetches its name's model, loaded anew.
    cache.Clear();
    EXPECT_EQ(cache.IdOf("rock"), 2);
    Ref<PolyModel> again = cache.GetById(1);
    ASSERT_TRUE(again);
    // The reloaded model is a new object, not the one still held in tree.
    EXPECT_NE(again, tree);
}

// Every model the game ships reads from its XML, with something to draw in every part.
TEST_F(PolyModelTest, ShippedModelsLoad) {
    const fs::path game = test::SourceDir() / "game";
    // The scoped root overrides the fixture's scratch root for this test only, pointing at the
    // game folder in the source tree.
    test::ScopedGameRoot scopedRoot(game.string());
    int models = 0;
    for (const auto& entry : fs::directory_iterator(game / "Poly")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string path = "Poly/" + entry.path().filename().string();
        Ref<PolyModel> model = MakeRef<PolyModel>();
        std::string error;
        // LoadXml reads the XML itself, whatever .poly file may lie beside it.
        ASSERT_EQ(model->LoadXml(&textures, path, &error), S_OK) << error;
        ++models;
        EXPECT_NE(model->Texture(), nullptr) << path;
        EXPECT_TRUE(model->HasMaterial()) << path;
        for (const PolyPart& part : model->Parts()) {
            EXPECT_GT(part.PrimitiveCount(), 0u) << path;
            for (const PolyVertex& v : part.vertices)
                EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-4f) << path;
        }
    }
    // Keeps the loop from passing because it found no models at all.
    EXPECT_GE(models, 20);
}

} // namespace
} // namespace banneret
