/*
 * Implements the numeric, matrix, plane and facing helpers declared in the header, with integer
 * conversions that clamp instead of overflowing. Matrix constructors fill a glm::mat4 in the
 * row-vector layout, so MatrixMultiply, TransformCoord and TransformNormal index it by hand, while
 * MatrixInverse and MatrixLookAtLH borrow GLM's inverse, cross and dot. Vector and facing helpers
 * compute in double and send degenerate input to a caller-chosen fallback.
 */
#include "core/Math.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <limits>

namespace banneret {

// --- Numbers -------------------------------------------------------------------------------------

int32_t SaturateToInt32(double v) {
    // NaN fails every comparison below, and casting it to an integer is undefined, so it has to be
    // caught first.
    if (std::isnan(v))
        return 0;
    // Both limits are exact doubles, so the infinities saturate here and anything that passes lies
    // strictly inside the range, where truncation cannot overflow: 2147483646.9 becomes
    // 2147483646, -2147483648.5 gives the minimum.
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int64_t SaturateToInt64(double v) {
    if (std::isnan(v))
        return 0;
    // 2^63 is the first double above the range; every double below it converts exactly.
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int32_t ClampToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// --- Matrices ------------------------------------------------------------------------------------
// Every constructor below writes element _ij of the row-vector matrix to m[i - 1][j - 1].

Matrix MatrixIdentity() {
    return Matrix(1.0f);
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix m(1.0f);
    // The translation sits in the fourth row because a row vector with w = 1 adds that row into
    // every output column.
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

Matrix MatrixScaling(float sx, float sy, float sz) {
    Matrix m(1.0f);
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    return m;
}

Matrix MatrixRotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix m(1.0f);
    // For v * M, y' = y c - z s and z' = y s + z c; at angle pi/2 the point (0, 1, 0) becomes (0,
    // 0, 1).
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return m;
}

Matrix MatrixRotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix m(1.0f);
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return m;
}

Matrix MatrixRotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix m(1.0f);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    // Row i of a against column j of b in the _ij indexing, so sending a point through the result
    // equals sending it through a and then through b.
    Matrix r(0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    return r;
}

Matrix MatrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up) {
    // The axes come out left-handed: xAxis = up x z, yAxis = z x x. A zero zAxis or xAxis makes
    // the cross product for yAxis zero as well, so no NaN can reach the matrix.
    glm::vec3 zAxis = SafeNormalize(at - eye);
    glm::vec3 xAxis = SafeNormalize(glm::cross(up, zAxis));
    glm::vec3 yAxis = glm::cross(zAxis, xAxis);
    Matrix m(1.0f);
    for (int i = 0; i < 3; ++i) {
        m[i][0] = xAxis[i];
        m[i][1] = yAxis[i];
        m[i][2] = zAxis[i];
        m[i][3] = 0.0f;
    }
    m[3][0] = -glm::dot(xAxis, eye);
    m[3][1] = -glm::dot(yAxis, eye);
    m[3][2] = -glm::dot(zAxis, eye);
    m[3][3] = 1.0f;
    return m;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    Matrix m(0.0f);
    m[0][0] = xScale;
    m[1][1] = yScale;
    // Dividing by w, which _34 = 1 makes the view z, sends z = zn to depth 0 and z = zf to 1. With
    // zn = 1, zf = 101: _33 = 1.01, _43 = -1.01, and z = 101 gives (102.01 - 1.01) / 101 = 1.
    m[2][2] = zf / (zf - zn);
    m[2][3] = 1.0f;
    m[3][2] = -zn * zf / (zf - zn);
    return m;
}

Matrix MatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix m(0.0f);
    m[0][0] = 2.0f * zn / (r - l);
    m[1][1] = 2.0f * zn / (t - b);
    // These shift an off-centre window: on the near plane x = l works out to -zn before the divide
    // by w = zn, so to -1, and y = b likewise goes to -1.
    m[2][0] = (l + r) / (l - r);
    m[2][1] = (t + b) / (b - t);
    m[2][2] = zf / (zf - zn);
    m[2][3] = 1.0f;
    m[3][2] = zn * zf / (zn - zf);
    return m;
}

Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix m(1.0f);
    // No divide takes place here because w stays 1; with l = 0, r = 800, _11 = 1/400 and _41 = -1,
    // so x = 0 maps to -1 and x = 800 to 1.
    m[0][0] = 2.0f / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[2][2] = 1.0f / (zf - zn);
    m[3][0] = (l + r) / (l - r);
    m[3][1] = (t + b) / (b - t);
    m[3][2] = zn / (zn - zf);
    return m;
}

Matrix MatrixInverse(const Matrix& m, float* det) {
    // The inverse of the transpose is the transpose of the inverse, so GLM's inverse serves our
    // layout unchanged. Double precision keeps chains such as screen-from-world accurate.
    glm::dmat4 d(m);
    double determinant = glm::determinant(d);
    Matrix result(1.0f);
    // A zero or non-finite determinant skips glm::inverse, which would divide by it.
    bool singular = determinant == 0.0 || !std::isfinite(determinant);
    if (!singular) {
        Matrix inv(glm::inverse(d));
        for (int i = 0; i < 4 && !singular; ++i)
            for (int j = 0; j < 4; ++j)
                if (!std::isfinite(inv[i][j])) {
                    singular = true;
                    break;
                }
        if (!singular)
            result = inv;
    }
    if (det)
        *det = singular ? 0.0f : static_cast<float>(determinant);
    return result;
}

glm::vec3 TransformCoord(const glm::vec3& v, const Matrix& m) {
    glm::vec4 r(0.0f);
    for (int j = 0; j < 4; ++j)
        r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + m[3][j];
    // w is 0 when, for example, the view z is 0 under MatrixPerspectiveFovLH; dividing would give
    // infinities.
    if (r.w == 0.0f)
        return glm::vec3(r);
    return glm::vec3(r) / r.w;
}

glm::vec3 TransformNormal(const glm::vec3& v, const Matrix& m) {
    glm::vec3 r(0.0f);
    for (int j = 0; j < 3; ++j)
        r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j];
    return r;
}

// --- Planes --------------------------------------------------------------------------------------

glm::vec4 PlaneFromPoints(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3) {
    glm::vec3 normal = SafeNormalize(glm::cross(p2 - p1, p3 - p1));
    return glm::vec4(normal, -glm::dot(p1, normal));
}

bool PlaneIntersectLine(const glm::vec4& plane, const glm::vec3& p1, const glm::vec3& p2, glm::vec3& out) {
    glm::vec3 normal(plane);
    glm::vec3 direction = p2 - p1;
    float along = glm::dot(normal, direction);
    if (along == 0.0f || !std::isfinite(along))
        return false;
    // t solves dot(n, p1 - t * direction) + d = 0. Example: plane (0, 0, 1, 0), p1 = (0, 0, 2), p2
    // = (0, 0, 1): along = -1, t = -2, and the point is (0, 0, 0).
    float t = (plane.w + glm::dot(normal, p1)) / along;
    glm::vec3 point = p1 - t * direction;
    if (!IsFinite(point))
        return false;
    out = point;
    return true;
}

// --- Vectors and facings -------------------------------------------------------------------------

glm::vec2 SafeNormalize(const glm::vec2& v, const glm::vec2& fallback) {
    // The length is taken in double so that neither tiny nor huge finite vectors lose their direction.
    double x = v.x, y = v.y;
    double length = std::sqrt(x * x + y * y);
    if (!(length > 0.0) || !std::isfinite(length))
        return fallback;
    return glm::vec2(static_cast<float>(x / length), static_cast<float>(y / length));
}

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    double x = v.x, y = v.y, z = v.z;
    double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length))
        return fallback;
    return glm::vec3(static_cast<float>(x / length), static_cast<float>(y / length),
                     static_cast<float>(z / length));
}

float NormalizeFacing(float halfTurns) {
    if (!std::isfinite(halfTurns))
        return 0.0f;
    // std::fmod keeps the sign of the dividend, so -0.5 stays -0.5 here and becomes 1.5 below.
    float a = std::fmod(halfTurns, 2.0f);
    if (a < 0.0f)
        a += 2.0f;
    // A tiny negative angle plus 2 rounds to 2 in float: that is the same facing as 0.
    if (a >= 2.0f)
        a = 0.0f;
    return a;
}

glm::vec2 FacingToDirection(float halfTurns) {
    double a = kPi * static_cast<double>(halfTurns);
    return glm::vec2(static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)));
}

float DirectionToFacing(float dx, float dy, float fallback) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f))
        return fallback;
    // atan2 gives the same angle as asin(dx / length) with the quadrant fixes, and stays defined when
    // rounding would push dx / length past 1.
    double a = std::atan2(static_cast<double>(dx), -static_cast<double>(dy)) / kPi;
    // atan2 returns -pi..pi, so a lies in -1..1; (dx, dy) = (-1, 0) gives -0.5, which
    // NormalizeFacing turns into 1.5.
    return NormalizeFacing(static_cast<float>(a));
}

glm::vec2 TurnVector(const glm::vec2& v, float halfTurns) {
    double a = kPi * static_cast<double>(halfTurns);
    double c = std::cos(a), s = std::sin(a);
    // A rotation by pi * halfTurns, so turning FacingToDirection(a) by b gives FacingToDirection(a
    // + b): (0, -1) turned by 0.5 becomes (1, 0).
    return glm::vec2(static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c));
}

} // namespace banneret
