#pragma once
// Matrices, planes and the shared vector rules.
//
// Matrix convention. The camera code is written with row vectors and left-handed constructions:
// a point is transformed as v * M, and "A then B" is A * B. A `Matrix` is a glm::mat4 holding the
// row-vector matrix element _ij (row i, column j, both 1-based) at m[i - 1][j - 1]. In memory that is
// the row-vector layout (_11, _12, _13, _14, _21, ...), which is the column-vector matrix OpenGL
// expects: upload it as it is (glUniformMatrix4fv with transpose = GL_FALSE) and write
// `gl_Position = M * v` in the shader. The translation of MatrixTranslation sits in m[3].
//
// Because GLM reads m[c][r] as column c, row r, GLM's own operators see the transpose of our matrix:
// do not multiply Matrix values with GLM's operator* directly. Use MatrixMultiply, TransformCoord and
// TransformNormal, which follow the row-vector rules above.
//
// Vector rules shared by the world map and the battle: a zero-length or non-finite vector never
// turns into NaN (SafeNormalize returns the caller's fallback); facings are half-turns (0 .. 2), the
// direction of facing a being (sin(pi a), -cos(pi a)), so 0 points up the screen (-y) and 0.5 to +x.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <cstdint>

namespace banneret {

using Matrix = glm::mat4;

inline constexpr double kPi = 3.14159265358979323846;

// --- Numbers -------------------------------------------------------------------------------------

inline bool IsFinite(float v) {
    return std::isfinite(v);
}
inline bool IsFinite(double v) {
    return std::isfinite(v);
}
inline bool IsFinite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Truncates toward zero and saturates at the type's limits; NaN becomes 0.
int32_t SaturateToInt32(double v);
int64_t SaturateToInt64(double v);
// Saturates a 64-bit result (money, damage, products of data values) where a 32-bit field stores it.
int32_t ClampToInt32(int64_t v);

// --- Matrices (row-vector convention, see above) -------------------------------------------------

Matrix MatrixIdentity();
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);
// Rotations by `angle` radians; a positive angle turns y toward z (X), z toward x (Y), x toward y (Z).
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// a * b: the transformation a followed by b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);

// View matrix of a left-handed camera at `eye` looking at `at`. A degenerate camera (eye at `at`, or
// `up` along the line of sight) yields zero axes rather than NaN.
Matrix MatrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up);
// Left-handed projections with depth 0 at the near plane and 1 at the far plane.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix MatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf);
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);

// The inverse of m, computed in double precision. `det` (optional) receives the determinant. A
// singular matrix (determinant 0, or an inverse that is not finite) returns the identity and reports
// a determinant of 0, so callers test `det != 0` before trusting the result.
Matrix MatrixInverse(const Matrix& m, float* det = nullptr);

// v * m with w = 1 and the result divided by its w (a w of 0 leaves x, y, z undivided).
glm::vec3 TransformCoord(const glm::vec3& v, const Matrix& m);
// v * m with w = 0: rotation and scale only, no translation.
glm::vec3 TransformNormal(const glm::vec3& v, const Matrix& m);

// --- Planes --------------------------------------------------------------------------------------

// The plane (a, b, c, d) through three points, a x + b y + c z + d = 0, with (a, b, c) the unit
// normal of cross(p2 - p1, p3 - p1). Three points on one line give (0, 0, 0, 0).
glm::vec4 PlaneFromPoints(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3);
// Where the (unbounded) line through p1 and p2 meets the plane. False, with `out` untouched, when the
// line is parallel to the plane or p1 equals p2.
bool PlaneIntersectLine(const glm::vec4& plane, const glm::vec3& p1, const glm::vec3& p2, glm::vec3& out);

// --- Vectors and facings -------------------------------------------------------------------------

// v scaled to length 1, or `fallback` when v has zero length or is not finite.
glm::vec2 SafeNormalize(const glm::vec2& v, const glm::vec2& fallback = glm::vec2(0.0f));
glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback = glm::vec3(0.0f));

// Any angle in half-turns brought into 0 <= a < 2; a non-finite angle becomes 0.
float NormalizeFacing(float halfTurns);
// The unit direction of a facing: (sin(pi a), -cos(pi a)).
glm::vec2 FacingToDirection(float halfTurns);
// The facing of direction (dx, dy), in 0 <= a < 2; `fallback` when the vector has zero length or is
// not finite.
float DirectionToFacing(float dx, float dy, float fallback = 0.0f);
// v turned by `halfTurns`: (x cos(pi a) - y sin(pi a), x sin(pi a) + y cos(pi a)).
glm::vec2 TurnVector(const glm::vec2& v, float halfTurns);

} // namespace banneret
