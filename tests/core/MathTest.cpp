#include "core/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace banneret {
namespace {

constexpr float kEps = 1e-5f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Builds a matrix from its rows as written in the row-vector formulas (_11 _12 _13 _14 first).
Matrix Rows(std::initializer_list<float> values) {
    Matrix m(0.0f);
    int k = 0;
    for (float v : values) {
        m[k / 4][k % 4] = v;
        ++k;
    }
    return m;
}

void ExpectMatrixNear(const Matrix& expected, const Matrix& actual, float eps = kEps) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(expected[i][j], actual[i][j], eps) << "element _" << i + 1 << j + 1;
}

void ExpectVecNear(const glm::vec3& expected, const glm::vec3& actual, float eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

TEST(MathTest, ElementLayoutMatchesRowVectorMemoryOrder) {
    // _41.._43 hold the translation and come 13th..15th in memory, as the GL upload expects.
    Matrix t = MatrixTranslation(7.0f, 8.0f, 9.0f);
    const float* p = &t[0][0];
    EXPECT_EQ(7.0f, p[12]);
    EXPECT_EQ(8.0f, p[13]);
    EXPECT_EQ(9.0f, p[14]);
    EXPECT_EQ(1.0f, p[15]);
    ExpectVecNear({8, 10, 12}, TransformCoord({1, 2, 3}, t));
    ExpectVecNear({1, 2, 3}, TransformNormal({1, 2, 3}, t));
    ExpectMatrixNear(Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}), MatrixScaling(2, 3, 4));
}

TEST(MathTest, RotationsFollowLeftHandedSigns) {
    float a = 0.3f, c = std::cos(a), s = std::sin(a);
    ExpectMatrixNear(Rows({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}), MatrixRotationX(a));
    ExpectMatrixNear(Rows({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}), MatrixRotationY(a));
    ExpectMatrixNear(Rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), MatrixRotationZ(a));

    float q = static_cast<float>(kPi / 2);
    ExpectVecNear({0, 0, 1}, TransformCoord({0, 1, 0}, MatrixRotationX(q)));
    ExpectVecNear({1, 0, 0}, TransformCoord({0, 0, 1}, MatrixRotationY(q)));
    ExpectVecNear({0, 1, 0}, TransformCoord({1, 0, 0}, MatrixRotationZ(q)));
}

TEST(MathTest, MultiplyAppliesLeftOperandFirst) {
    Matrix t = MatrixTranslation(1, 2, 3);
    Matrix s = MatrixScaling(2, 2, 2);
    // Translate, then scale: the translation is scaled too.
    ExpectMatrixNear(Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}), MatrixMultiply(t, s));
    ExpectVecNear({2, 4, 6}, TransformCoord({0, 0, 0}, MatrixMultiply(t, s)));
    ExpectVecNear({1, 2, 3}, TransformCoord({0, 0, 0}, MatrixMultiply(s, t)));
    // A chain equals applying its parts one after the other.
    Matrix r = MatrixRotationZ(0.7f);
    glm::vec3 v(3, -4, 5);
    ExpectVecNear(TransformCoord(TransformCoord(TransformCoord(v, s), r), t),
                  TransformCoord(v, MatrixMultiply(MatrixMultiply(s, r), t)), 1e-4f);
}

TEST(MathTest, LookAtLH) {
    // Eye on -z looking at the origin with y up: the view only moves the world 10 ahead.
    ExpectMatrixNear(Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}),
                     MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));

    // The game's camera: distance 450, pitch 30 degrees, up = -y (up the screen).
    // z = (0, -1/2, -c), x = (1, 0, 0), y = z cross x = (0, -c, 1/2) with c = cos 30.
    float c = std::sqrt(3.0f) / 2;
    glm::vec3 eye(0, 450 * 0.5f, 450 * c);
    Matrix view = MatrixLookAtLH(eye, {0, 0, 0}, {0, -1, 0});
    ExpectMatrixNear(Rows({1, 0, 0, 0, 0, -c, -0.5f, 0, 0, 0.5f, -c, 0, 0, 0, 450, 1}), view, 1e-4f);
    ExpectVecNear({0, 0, 0}, TransformCoord(eye, view), 1e-3f);
    // A point up the screen (-y) appears above the target in view space.
    ExpectVecNear({0, 100 * c, 450 + 50}, TransformCoord({0, -100, 0}, view), 1e-3f);
}

TEST(MathTest, LookAtDegenerateGivesNoNaN) {
    Matrix same = MatrixLookAtLH({1, 2, 3}, {1, 2, 3}, {0, 1, 0});
    Matrix alongUp = MatrixLookAtLH({0, 0, 0}, {0, 5, 0}, {0, 1, 0});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(std::isfinite(same[i][j]));
            EXPECT_TRUE(std::isfinite(alongUp[i][j]));
        }
}

TEST(MathTest, Projections) {
    float zn = 1, zf = 100;
    Matrix proj = MatrixPerspectiveFovLH(static_cast<float>(kPi / 2), 1.0f, zn, zf);
    ExpectMatrixNear(Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0}),
                     proj);
    // Aspect scales x only.
    Matrix wide = MatrixPerspectiveFovLH(static_cast<float>(kPi / 2), 2.0f, zn, zf);
    EXPECT_NEAR(0.5f, wide[0][0], kEps);
    EXPECT_NEAR(1.0f, wide[1][1], kEps);

    // l 0, r 2, b -1, t 3, zn 1, zf 4.
    Matrix off = MatrixPerspectiveOffCenterLH(0, 2, -1, 3, 1, 4);
    ExpectMatrixNear(Rows({1, 0, 0, 0, 0, 0.5f, 0, 0, -1, -0.5f, 4.0f / 3, 1, 0, 0, -4.0f / 3, 0}), off);
    ExpectVecNear({1, -1, 0}, TransformCoord({2, -1, 1}, off)); // right-bottom corner of the near plane
    ExpectVecNear({-1, 1, 1}, TransformCoord({0, 12, 4}, off)); // left-top corner of the far plane

    // The screen mapping the camera inverts: pixels with y down, depth 0..1.
    Matrix ortho = MatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    ExpectMatrixNear(Rows({0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}), ortho);
    ExpectVecNear({-1, 1, 0.5f}, TransformCoord({0, 0, 0.5f}, ortho));
    ExpectVecNear({1, -1, 1}, TransformCoord({800, 600, 1}, ortho));
    Matrix ortho2 = MatrixOrthoOffCenterLH(-2, 2, -1, 1, 10, 20);
    ExpectMatrixNear(Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, -1, 1}), ortho2);
}

TEST(MathTest, ViewProjectionMapsPointsToClipSpace) {
    Matrix view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    Matrix proj = MatrixPerspectiveFovLH(static_cast<float>(kPi / 2), 1.0f, 1, 100);
    Matrix vp = MatrixMultiply(view, proj);
    // Origin: view z 10, depth (10 * 100/99 - 100/99) / 10 = 90/99.
    ExpectVecNear({0, 0, 90.0f / 99}, TransformCoord({0, 0, 0}, vp));
    // With a 90 degree field of view the edge of the picture at distance 10 is 10 off the axis.
    ExpectVecNear({0.5f, -0.5f, 90.0f / 99}, TransformCoord({5, -5, 0}, vp));
    ExpectVecNear({1, 1, 90.0f / 99}, TransformCoord({10, 10, 0}, vp));
    EXPECT_NEAR(0.0f, TransformCoord({0, 0, -9}, vp).z, kEps); // near plane
    EXPECT_NEAR(1.0f, TransformCoord({0, 0, 90}, vp).z, kEps); // far plane
}

TEST(MathTest, InverseUndoesTheMatrix) {
    Matrix m = MatrixMultiply(MatrixMultiply(MatrixScaling(2, 3, 0.5f), MatrixRotationX(0.4f)),
                              MatrixMultiply(MatrixRotationZ(1.1f), MatrixTranslation(10, -20, 30)));
    float det = 0;
    Matrix inv = MatrixInverse(m, &det);
    EXPECT_NEAR(3.0f, det, 1e-4f); // rotations keep volume; the scaling gives 2 * 3 * 0.5
    ExpectMatrixNear(MatrixIdentity(), MatrixMultiply(inv, m), 1e-5f);
    ExpectMatrixNear(MatrixIdentity(), MatrixMultiply(m, inv), 1e-5f);

    // The camera's screen-from-world chain and back.
    Matrix view = MatrixLookAtLH({0, 225, 389.711f}, {0, 0, 0}, {0, -1, 0});
    Matrix proj = MatrixPerspectiveFovLH(0.5f, 4.0f / 3, 225, 675);
    Matrix screen = MatrixMultiply(MatrixMultiply(view, proj),
                                   MatrixInverse(MatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1)));
    Matrix world = MatrixInverse(screen, &det);
    EXPECT_NE(0.0f, det);
    glm::vec3 p(37, -12, 5);
    ExpectVecNear(p, TransformCoord(TransformCoord(p, screen), world), 1e-2f);
}

TEST(MathTest, InverseOfSingularReturnsIdentityAndZeroDeterminant) {
    Matrix flat = MatrixScaling(1, 0, 1);
    Matrix bad = MatrixTranslation(kNaN, 0, 0);
    for (const Matrix& m : {flat, bad}) {
        float det = 123;
        ExpectMatrixNear(MatrixIdentity(), MatrixInverse(m, &det), 0);
        EXPECT_EQ(0.0f, det);
    }
    // Tiny but regular scales are not mistaken for singular.
    float det = 0;
    Matrix inv = MatrixInverse(MatrixScaling(1e-4f, 1e-4f, 1e-4f), &det);
    EXPECT_NE(0.0f, det);
    EXPECT_NEAR(1e4f, inv[0][0], 1.0f);
}

TEST(MathTest, Planes) {
    // The normal is cross(b - a, c - a), scaled to length 1.
    glm::vec4 p = PlaneFromPoints({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    EXPECT_NEAR(0, p.x, kEps);
    EXPECT_NEAR(0, p.y, kEps);
    EXPECT_NEAR(1, p.z, kEps);
    EXPECT_NEAR(-5, p.w, kEps);
    glm::vec4 diagonal = PlaneFromPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    float r = 1 / std::sqrt(3.0f);
    EXPECT_NEAR(r, diagonal.x, kEps);
    EXPECT_NEAR(r, diagonal.y, kEps);
    EXPECT_NEAR(r, diagonal.z, kEps);
    EXPECT_NEAR(-r, diagonal.w, kEps);
    glm::vec4 line = PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(glm::vec4(0.0f), line);

    glm::vec3 hit(-1);
    ASSERT_TRUE(PlaneIntersectLine(p, {1, 2, 0}, {1, 2, 10}, hit));
    ExpectVecNear({1, 2, 5}, hit);
    // The line is unbounded: points beyond both ends count.
    ASSERT_TRUE(PlaneIntersectLine(p, {0, 0, 0}, {0, 0, 1}, hit));
    ExpectVecNear({0, 0, 5}, hit);
    ASSERT_TRUE(PlaneIntersectLine(diagonal, {0, 0, 0}, {1, 1, 1}, hit));
    ExpectVecNear({1.0f / 3, 1.0f / 3, 1.0f / 3}, hit);
    // Parallel, or no line at all: nothing found, the output kept.
    hit = glm::vec3(7);
    EXPECT_FALSE(PlaneIntersectLine(p, {0, 0, 0}, {1, 1, 0}, hit));
    EXPECT_FALSE(PlaneIntersectLine(p, {1, 1, 1}, {1, 1, 1}, hit));
    EXPECT_EQ(glm::vec3(7), hit);
}

TEST(MathTest, TransformCoordDividesByW) {
    Matrix m = MatrixIdentity();
    m[3][3] = 2; // w = 2 for every point
    ExpectVecNear({1, 2, 3}, TransformCoord({2, 4, 6}, m));
    Matrix infinite = MatrixIdentity();
    infinite[3][3] = 0; // w = 0: returned without the divide
    glm::vec3 v = TransformCoord({2, 4, 6}, infinite);
    EXPECT_TRUE(IsFinite(v));
    ExpectVecNear({2, 4, 6}, v);
}

TEST(MathTest, SafeNormalize) {
    ExpectVecNear({0.6f, 0, 0.8f}, SafeNormalize(glm::vec3(3, 0, 4)));
    ExpectVecNear({1, 0, 0}, SafeNormalize(glm::vec3(1e-30f, 0, 0)));
    ExpectVecNear({std::sqrt(0.5f), std::sqrt(0.5f), 0}, SafeNormalize(glm::vec3(3e38f, 3e38f, 0)));
    glm::vec2 huge = SafeNormalize(glm::vec2(-3e38f, 3e38f));
    EXPECT_NEAR(-std::sqrt(0.5f), huge.x, kEps);
    EXPECT_NEAR(std::sqrt(0.5f), huge.y, kEps);

    // Zero-length and non-finite vectors give the fallback: zero unless the caller names one.
    const glm::vec3 fallback(0, -1, 0);
    for (glm::vec3 v : {glm::vec3(0), glm::vec3(kNaN, 1, 0), glm::vec3(kInf, 0, 0), glm::vec3(-0.0f)}) {
        EXPECT_EQ(glm::vec3(0), SafeNormalize(v));
        EXPECT_EQ(fallback, SafeNormalize(v, fallback));
        EXPECT_EQ(glm::vec2(0), SafeNormalize(glm::vec2(v)));
        EXPECT_EQ(glm::vec2(0, -1), SafeNormalize(glm::vec2(v), glm::vec2(0, -1)));
    }
}

TEST(MathTest, FacingDirections) {
    struct Case {
        float facing;
        glm::vec2 direction;
    };
    float h = std::sqrt(0.5f);
    for (const Case& c : {Case{0, {0, -1}}, Case{0.5f, {1, 0}}, Case{1, {0, 1}}, Case{1.5f, {-1, 0}},
                          Case{0.25f, {h, -h}}, Case{1.75f, {-h, -h}}}) {
        glm::vec2 d = FacingToDirection(c.facing);
        EXPECT_NEAR(c.direction.x, d.x, kEps) << c.facing;
        EXPECT_NEAR(c.direction.y, d.y, kEps) << c.facing;
        // Length does not matter for the way back.
        EXPECT_NEAR(c.facing, DirectionToFacing(c.direction.x * 7, c.direction.y * 7), kEps) << c.facing;
    }

    // Round trip over the whole turn, and agreement with asin(dx) / pi, 1 - that for dy > 0, + 2 below 0.
    for (int i = 0; i < 200; ++i) {
        float a = i * 0.01f;
        glm::vec2 d = FacingToDirection(a);
        float back = DirectionToFacing(d.x, d.y);
        EXPECT_NEAR(0.0f, std::remainder(a - back, 2.0f), 1e-5f) << a;
        double ref = std::asin(std::clamp(static_cast<double>(d.x), -1.0, 1.0)) / kPi;
        if (d.y > 0)
            ref = 1 - ref;
        if (ref < 0)
            ref += 2;
        EXPECT_NEAR(0.0, std::remainder(ref - back, 2.0), 1e-4) << a;
        ExpectVecNear(glm::vec3(d, 0), glm::vec3(TurnVector({0, -1}, a), 0));
    }

    // Zero-length and non-finite directions give the fallback; results stay in [0, 2).
    EXPECT_EQ(0.0f, DirectionToFacing(0, 0));
    EXPECT_EQ(0.7f, DirectionToFacing(0, 0, 0.7f));
    EXPECT_EQ(0.7f, DirectionToFacing(kNaN, 1, 0.7f));
    EXPECT_EQ(0.7f, DirectionToFacing(1, kInf, 0.7f));
    float nearlyUp = DirectionToFacing(-1e-30f, -1);
    EXPECT_GE(nearlyUp, 0.0f);
    EXPECT_LT(nearlyUp, 2.0f);

    using FloatCase = std::pair<float, float>;
    for (auto [in, out] : {FloatCase{2.5f, 0.5f}, {-0.5f, 1.5f}, {4.0f, 0.0f}, {-1e-9f, 0.0f}, {kNaN, 0.0f}})
        EXPECT_NEAR(out, NormalizeFacing(in), kEps) << in;
    EXPECT_LT(NormalizeFacing(-1e-9f), 2.0f);
}

TEST(MathTest, Saturation) {
    constexpr int32_t maxI = std::numeric_limits<int32_t>::max(), minI = std::numeric_limits<int32_t>::min();
    constexpr int64_t maxL = std::numeric_limits<int64_t>::max(), minL = std::numeric_limits<int64_t>::min();
    using Case32 = std::pair<double, int32_t>;
    using Case64 = std::pair<double, int64_t>;
    for (auto [in, out] : {Case32{2.9, 2},
                           {-2.9, -2},
                           {1e10, maxI},
                           {-1e10, minI},
                           {2147483647.5, maxI},
                           {-2147483648.0, minI},
                           {double(kInf), maxI},
                           {-double(kInf), minI},
                           {double(kNaN), 0}})
        EXPECT_EQ(out, SaturateToInt32(in)) << in;
    for (auto [in, out] : {Case64{1e18, 1000000000000000000},
                           {9223372036854775808.0, maxL},
                           {-9223372036854775808.0, minL},
                           {1e19, maxL},
                           {-1e300, minL},
                           {double(kNaN), 0},
                           {-3.5, -3}})
        EXPECT_EQ(out, SaturateToInt64(in)) << in;
    EXPECT_EQ(maxI, ClampToInt32(int64_t(3000000000)));
    EXPECT_EQ(minI, ClampToInt32(int64_t(-3000000000)));
    EXPECT_EQ(-5, ClampToInt32(-5));
    EXPECT_FALSE(IsFinite(kNaN));
    EXPECT_FALSE(IsFinite(glm::vec3(0, kInf, 0)));
    EXPECT_TRUE(IsFinite(glm::vec2(1, 2)));
}

} // namespace
} // namespace banneret
