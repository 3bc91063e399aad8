#include "core/Matrix4.h"

#include <cmath>

namespace {

Matrix4* SetRows(Matrix4* out, const float (&rows)[16])
{
    for (int i = 0; i < 16; ++i) out->m[i] = rows[i];
    return out;
}

} // namespace

Matrix4* Matrix4Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b)
{
    float product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a->At(r, k) * b->At(k, c);
            product[4 * r + c] = sum;
        }
    return SetRows(out, product);
}

Matrix4* Matrix4RotationAxis(Matrix4* out, const Vector3* axis, float angle)
{
    float x = axis->x, y = axis->y, z = axis->z;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 0.0f;
    }
    const float s = sinf(angle), c = cosf(angle), t = 1.0f - c;
    return SetRows(out, {t * x * x + c,     t * x * y + z * s, t * x * z - y * s, 0.0f,
                         t * x * y - z * s, t * y * y + c,     t * y * z + x * s, 0.0f,
                         t * x * z + y * s, t * y * z - x * s, t * z * z + c,     0.0f,
                         0.0f,              0.0f,              0.0f,              1.0f});
}

Matrix4* Matrix4RotationX(Matrix4* out, float angle)
{
    const float s = sinf(angle), c = cosf(angle);
    return SetRows(out, {1, 0, 0, 0,
                         0, c, s, 0,
                         0, -s, c, 0,
                         0, 0, 0, 1});
}

Matrix4* Matrix4RotationY(Matrix4* out, float angle)
{
    const float s = sinf(angle), c = cosf(angle);
    return SetRows(out, {c, 0, -s, 0,
                         0, 1, 0, 0,
                         s, 0, c, 0,
                         0, 0, 0, 1});
}

Matrix4* Matrix4RotationZ(Matrix4* out, float angle)
{
    const float s = sinf(angle), c = cosf(angle);
    return SetRows(out, {c, s, 0, 0,
                         -s, c, 0, 0,
                         0, 0, 1, 0,
                         0, 0, 0, 1});
}

Matrix4* Matrix4Scaling(Matrix4* out, float sx, float sy, float sz)
{
    return SetRows(out, {sx, 0, 0, 0,
                         0, sy, 0, 0,
                         0, 0, sz, 0,
                         0, 0, 0, 1});
}

Matrix4* Matrix4Translation(Matrix4* out, float tx, float ty, float tz)
{
    return SetRows(out, {1, 0, 0, 0,
                         0, 1, 0, 0,
                         0, 0, 1, 0,
                         tx, ty, tz, 1});
}

Vector4* Matrix4TransformPoint(Vector4* out, const Vector3* point, const Matrix4* matrix)
{
    const float in[4] = {point->x, point->y, point->z, 1.0f};
    float result[4];
    for (int c = 0; c < 4; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += in[k] * matrix->At(k, c);
        result[c] = sum;
    }
    *out = {result[0], result[1], result[2], result[3]};
    return out;
}
