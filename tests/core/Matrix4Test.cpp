#include "common/Test.h"

#include <cmath>

#include "core/Matrix4.h"
#include "core/YuvTables.h"

namespace {

constexpr float kHalfPi = 1.57079633f;

void ExpectNear(const Vector4& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

Vector4 Transform(const Vector3& point, const Matrix4& m)
{
    Vector4 out;
    EXPECT_EQ(Matrix4TransformPoint(&out, &point, &m), &out);
    return out;
}

TEST(Matrix4, BuildersMovePointsAsRowVectors)
{
    Matrix4 m;
    ExpectNear(Transform({0, 1, 0}, *Matrix4RotationX(&m, kHalfPi)), 0, 0, 1, 1);
    ExpectNear(Transform({0, 0, 1}, *Matrix4RotationY(&m, kHalfPi)), 1, 0, 0, 1);
    ExpectNear(Transform({1, 0, 0}, *Matrix4RotationZ(&m, kHalfPi)), 0, 1, 0, 1);
    ExpectNear(Transform({1, 2, 3}, *Matrix4Scaling(&m, 2, -1, 0.5f)), 2, -2, 1.5f, 1);
    ExpectNear(Transform({1, 2, 3}, *Matrix4Translation(&m, 10, 20, 30)), 11, 22, 33, 1);
    EXPECT_EQ(m.At(3, 0), 10.0f);  // translation sits in row 3

    // w comes out as computed, not divided through.
    Matrix4Scaling(&m, 1, 1, 1);
    m.At(3, 3) = 2;
    m.At(0, 3) = 1;
    ExpectNear(Transform({3, 0, 0}, m), 3, 0, 0, 5);
}

TEST(Matrix4, RotationAboutAnAxis)
{
    const float angles[] = {0.0f, 0.3f, -1.2f, 2.5f};
    const Vector3 z = {0, 0, 2};  // normalised first
    for (const float angle : angles) {
        Matrix4 aboutAxis, aboutZ;
        Matrix4RotationAxis(&aboutAxis, &z, angle);
        Matrix4RotationZ(&aboutZ, angle);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(aboutAxis.m[i], aboutZ.m[i], 1e-6f) << angle << " " << i;
    }
    Matrix4 m;
    const Vector3 none = {0, 0, 0};
    Matrix4RotationAxis(&m, &none, 0.5f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(m.At(r, c), r == c ? cosf(0.5f) : 0.0f) << r << c;

    // About the diagonal, a third of a turn cycles the axes.
    const Vector3 diagonal = {1, 1, 1};
    ExpectNear(Transform({1, 0, 0}, *Matrix4RotationAxis(&m, &diagonal, 2.0943951f)), 0, 1, 0, 1);
}

TEST(Matrix4, MultiplyAppliesTheLeftMatrixFirstAndMayWriteIntoAnOperand)
{
    Matrix4 move, turn, both;
    Matrix4Translation(&move, 1, 0, 0);
    Matrix4RotationZ(&turn, kHalfPi);
    EXPECT_EQ(Matrix4Multiply(&both, &move, &turn), &both);
    ExpectNear(Transform({0, 0, 0}, both), 0, 1, 0, 1);

    Matrix4Multiply(&move, &move, &turn);  // in place
    for (int i = 0; i < 16; ++i) EXPECT_EQ(move.m[i], both.m[i]);
    Matrix4Multiply(&turn, &both, &turn);  // into the right operand: moved, then turned twice
    ExpectNear(Transform({0, 0, 0}, turn), -1, 0, 0, 1);
}

TEST(YuvTables, TruncatedStudioRangeConversions)
{
    const auto& t = g_yuvTables;
    struct Case { int r, g, b, y, cb, cr; };
    const Case cases[] = {
        {255, 255, 255, 233, 128, 128},
        {0, 0, 0, 16, 128, 128},
        {255, 0, 0, 81, 91, 239},
        {0, 0, 255, 40, 239, 110},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t[kYFromR][c.r] + t[kYFromG][c.g] + t[kYFromB][c.b], c.y) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(t[kCbFromR][c.r] + t[kCbFromG][c.g] + t[kCbFromB][c.b], c.cb) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(t[kCrFromR][c.r] + t[kCrFromG][c.g] + t[kCrFromB][c.b], c.cr) << c.r << "," << c.g << "," << c.b;
    }
    // Back to RGB: truncation toward zero on both sides of the chroma centre.
    EXPECT_EQ(t[kRFromY][235], 254);
    EXPECT_EQ(t[kRFromY][0], -18);
    EXPECT_EQ(t[kRFromCr][255], 202);
    EXPECT_EQ(t[kBFromCb][0], -258);
    EXPECT_EQ(t[kGFromCb][0], 50);
    EXPECT_EQ(t[kGFromCr][255], -103);
    EXPECT_EQ(t[kRFromCb][77] | t[kBFromCr][200], 0);
}

} // namespace
