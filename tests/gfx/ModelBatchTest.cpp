/*
 * Tests how ModelBatch turns PolyModel parts into indexed vertex lists under a transform, and how
 * ViewVolume tells whether a sphere lies outside a view. Unroll fills a Cache with one list per
 * drawing key; each list has deduplicated vertices and indices in primitive order. Add merges
 * models into a batch whose lists are shared by parts that draw alike, and a list starts afresh
 * once its 16-bit indices would overflow. Clear empties the batch before it is reused.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "gfx/ModelBatch.h"
#include "gfx/PolyModel.h"

namespace banneret {
namespace {

// Wraps the body in a Model element and reads it with a null first argument; failures are recorded
// as test errors, but the model is still returned.
Ref<PolyModel> FromText(const std::string& body) {
    XmlNode root;
    EXPECT_EQ(root.LoadText("<Model>" + body + "</Model>"), S_OK);
    Ref<PolyModel> model = MakeRef<PolyModel>();
    EXPECT_EQ(model->ReadXml(nullptr, root), S_OK) << body;
    return model;
}

// Five vertices at x = 0 .. 4 on a gentle zigzag, u = the vertex number (to tell them apart).
std::string Vertices() {
    std::string v;
    for (int i = 0; i < 5; ++i)
        v += "<V x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(i % 2) + "\" z=\"0\" u=\"" +
             std::to_string(i) + "\" v=\"0\"/>";
    return v;
}

TEST(ModelBatchTest, PartsUnrollIntoListsInTheOrderTheirPrimitivesDrawThem) {
    struct Case {
        const char* part;
        bool lines;
        std::vector<int> order; // vertex numbers, three a triangle or two a line
    };
    const std::string v = Vertices();
    for (const Case& c : {
             Case{"<Poly type=\"fan\">", false, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
             Case{"<Poly type=\"strip\">", false, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
             Case{"<Poly type=\"wire\">", true, {0, 1, 1, 2, 2, 3, 3, 4}},
             Case{"<Poly type=\"index\">", false, {4, 1, 2, 0, 3, 4}},
         }) {
        const std::string indices = std::string(c.part) == "<Poly type=\"index\">"
                                        ? "<I a=\"4\" b=\"1\" c=\"2\"/><I a=\"0\" b=\"3\" c=\"4\"/>"
                                        : "";
        Ref<PolyModel> model = FromText(std::string(c.part) + v + indices + "</Poly>");
        ModelBatch::Cache cache;
        // A quarter turn about z, then 10 along x: (x, y) goes to (10 - y, x).
        ModelBatch::Unroll(
            *model, MatrixMultiply(MatrixRotationZ(static_cast<float>(kPi / 2)), MatrixTranslation(10, 0, 0)),
            cache);
        ASSERT_EQ(cache.lists.size(), 1u) << c.part;
        EXPECT_EQ(cache.lists[0].key.lines, c.lines);
        EXPECT_EQ(cache.lists[0].vertices.size(), 5u) << "each vertex once";
        std::vector<PolyVertex> got;
        for (uint16_t i : cache.lists[0].indices)
            got.push_back(cache.lists[0].vertices.at(i));
        ASSERT_EQ(got.size(), c.order.size()) << c.part;
        for (size_t i = 0; i < got.size(); ++i) {
            const int n = c.order[i];
            EXPECT_EQ(got[i].u, static_cast<float>(n)) << c.part << " vertex " << i;
            // Traced for vertex 3 at (3, 1): the quarter turn gives (-1, 3), and the shift along x
            // gives (9, 3).
            EXPECT_NEAR(got[i].x, 10.0f - static_cast<float>(n % 2), 1e-4f) << c.part;
            EXPECT_NEAR(got[i].y, static_cast<float>(n), 1e-4f) << c.part;
            if (!c.lines) { // the model's normals (straight up) stay unit length and up
                // The absolute value is taken because a turn about z keeps the normal on the z
                // axis, whatever sign the model gives it.
                EXPECT_NEAR(std::abs(got[i].nz), 1.0f, 1e-4f) << c.part;
            }
        }
    }
}

TEST(ModelBatchTest, ModelsShareAListWhenTheyDrawAlikeAndAScaledModelKeepsUnitNormals) {
    const std::string tri =
        "<V x=\"0\" y=\"0\" z=\"0\"/><V x=\"1\" y=\"0\" z=\"0\"/><V x=\"0\" y=\"1\" z=\"0\"/>";
    Ref<PolyModel> plain = FromText("<Poly type=\"fan\">" + tri + "</Poly>");
    Ref<PolyModel> red =
        FromText("<Diffuse r=\"1\" g=\"0\" b=\"0\" a=\"1\"/><Poly type=\"fan\">" + tri + "</Poly>");
    Ref<PolyModel> twoParts =
        FromText("<Poly type=\"fan\">" + tri + "</Poly><Poly type=\"fan\" glow=\"1\">" + tri + "</Poly>");

    ModelBatch batch;
    batch.Add(*plain, MatrixScaling(5, 5, 5));
    batch.Add(*plain, MatrixTranslation(3, 0, 0));
    EXPECT_EQ(batch.ListCount(), 1u) << "the same texture, material and shading";
    // Two copies of a three-vertex fan make 6 vertices in one list.
    EXPECT_EQ(batch.VertexCount(), 6u);
    batch.Add(*red, MatrixIdentity());
    EXPECT_EQ(batch.ListCount(), 2u) << "another material";
    batch.Add(*twoParts, MatrixIdentity());
    EXPECT_EQ(batch.ListCount(), 3u) << "the smooth part draws apart, its flat part joins the first list";
    // Fifteen vertices come from five triangles of three vertices each.
    EXPECT_EQ(batch.VertexCount(), 15u);

    ModelBatch::Cache cache;
    // Under a uniform scale of 5, normals are expected to be renormalised to unit length, while
    // positions scale, so vertex 1 moves from x = 1 to x = 5.
    ModelBatch::Unroll(*plain, MatrixScaling(5, 5, 5), cache);
    for (const PolyVertex& p : cache.lists[0].vertices)
        EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cache.lists[0].vertices[1].x, 5.0f);

    batch.Clear();
    EXPECT_EQ(batch.ListCount(), 0u);
    EXPECT_EQ(batch.VertexCount(), 0u);
    batch.Add(cache);
    batch.Add(cache);
    // Adding the same cache twice into the cleared batch gives 2 × 3 vertices in a single list.
    EXPECT_EQ(batch.VertexCount(), 6u) << "a cleared batch starts again from nothing";
    EXPECT_EQ(batch.ListCount(), 1u);

    // A list addresses at most 65536 vertices: a third fan of 30000 starts another list.
    std::string big = "<Poly type=\"fan\">";
    for (int i = 0; i < 30000; ++i)
        big += "<V x=\"" + std::to_string(std::cos(i * 0.001)) + "\" y=\"" +
               std::to_string(std::sin(i * 0.001)) + "\" z=\"0\"/>";
    Ref<PolyModel> wide = FromText(big + "</Poly>");
    batch.Clear();
    for (int i = 0; i < 3; ++i)
        batch.Add(*wide, MatrixIdentity());
    // The first two fans share a list with 60000 vertices; a third would reach 90000, past the
    // 65536 limit, so it opens a second list.
    EXPECT_EQ(batch.ListCount(), 2u);
    EXPECT_EQ(batch.VertexCount(), 90000u);
}

TEST(ModelBatchTest, TheViewVolumeKeepsSpheresThatReachIntoTheView) {
    // Looking from 100 above the origin straight down, 90 degrees wide: the ground from -100 to 100
    // shows at z = 0.
    const Matrix view = MatrixLookAtLH({0, 0, 100}, {0, 0, 0}, {0, 1, 0});
    const Matrix projection = MatrixPerspectiveFovLH(static_cast<float>(kPi / 2), 1.0f, 1.0f, 1000.0f);
    // The volume is built from the combined view and projection matrix, so its planes are in world
    // space.
    const ViewVolume volume(MatrixMultiply(view, projection));
    struct Case {
        glm::vec3 centre;
        float radius;
        bool outside;
    };
    // At z = 0 the side planes pass through ±100 at 45 degrees. A centre at x = 130 is about 21
    // from that plane, so radius 10 is outside and radius 40 reaches in. (0, 0, 200) with radius
    // 50 lies wholly behind the eye, and -2000 lies beyond the far plane.
    for (const Case& c :
         {Case{{0, 0, 0}, 1, false}, Case{{90, -90, 0}, 1, false}, Case{{130, 0, 0}, 10, true},
          Case{{130, 0, 0}, 40, false}, Case{{0, -150, 0}, 20, true}, Case{{0, 0, 200}, 50, true},
          Case{{0, 0, -2000}, 10, true}, Case{{0, 0, 150}, 60, false}}) {
        EXPECT_EQ(volume.Outside(c.centre, c.radius), c.outside)
            << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
    }
}

} // namespace
} // namespace banneret
