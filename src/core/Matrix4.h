// 4x4 single-precision matrices for item transforms: row-major, points are row
// vectors on the left, (x, y, z, 1) x M, so translation sits in row 3 and A x B
// applies A first. Angles in radians. Every function returns its 'out'.
#pragma once

struct Matrix4 {
    float m[16];  // element (r, c) is m[4 * r + c]

    float& At(int row, int column) { return m[4 * row + column]; }
    float At(int row, int column) const { return m[4 * row + column]; }
};

struct Vector3 {
    float x, y, z;
};

struct Vector4 {
    float x, y, z, w;
};

// 'out' may be 'a' or 'b'.
Matrix4* Matrix4Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
// The axis is normalised first; a zero-length axis counts as (0, 0, 0).
Matrix4* Matrix4RotationAxis(Matrix4* out, const Vector3* axis, float angle);
Matrix4* Matrix4RotationX(Matrix4* out, float angle);
Matrix4* Matrix4RotationY(Matrix4* out, float angle);
Matrix4* Matrix4RotationZ(Matrix4* out, float angle);
Matrix4* Matrix4Scaling(Matrix4* out, float sx, float sy, float sz);
Matrix4* Matrix4Translation(Matrix4* out, float tx, float ty, float tz);
// (x, y, z, 1) x M, all four components, without dividing by w.
Vector4* Matrix4TransformPoint(Vector4* out, const Vector3* point, const Matrix4* matrix);
