/*
 * Element arithmetic and products for the 3 x 3 transform, done on the nine floats as one
 * row-by-row array. The compound operators change the left side in place and return it; the free
 * binary operators copy their left operand and apply the compound form to the copy.
 */
#include "core/misc/matrix3x3.h"

#include <cmath>

namespace lk::misc
{
namespace
{
template <typename Op> Matrix3x3& EachElement(Matrix3x3& a, Op op)
{
    float* e = a.Data();
    for (int i = 0; i < 9; ++i)
        e[i] = op(i, e[i]);
    return a;
}
} // namespace

Matrix3x3 Matrix3x3::operator-() const
{
    Matrix3x3 r = *this;
    return EachElement(r, [](int, float v) { return -v; });
}

Matrix3x3& Matrix3x3::operator*=(const Matrix3x3& b)
{
    const float* x = Data();
    const float* y = b.Data();
    // The product is built apart, since b may be this very matrix: in m *= m, writing straight
    // into the elements would change factors still to be read.
    Matrix3x3 r;
    float* out = r.Data();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 3 + col] = x[row * 3] * y[col] + x[row * 3 + 1] * y[3 + col] + x[row * 3 + 2] * y[6 + col];
    *this = r;
    return *this;
}

Matrix3x3& Matrix3x3::operator+=(const Matrix3x3& b)
{
    return EachElement(*this, [&b](int i, float v) { return v + b.Data()[i]; });
}

Matrix3x3& Matrix3x3::operator-=(const Matrix3x3& b)
{
    return EachElement(*this, [&b](int i, float v) { return v - b.Data()[i]; });
}

Matrix3x3& Matrix3x3::operator*=(float s)
{
    return EachElement(*this, [s](int, float v) { return v * s; });
}

Matrix3x3& Matrix3x3::operator/=(float s)
{
    return EachElement(*this, [s](int, float v) { return v / s; });
}

Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b)
{
    Matrix3x3 r = a;
    return r *= b;
}

Matrix3x3 operator+(const Matrix3x3& a, const Matrix3x3& b)
{
    Matrix3x3 r = a;
    return r += b;
}

Matrix3x3 operator-(const Matrix3x3& a, const Matrix3x3& b)
{
    Matrix3x3 r = a;
    return r -= b;
}
Matrix3x3 Matrix3x3::MakeRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3x3 m;
    // With row vectors (1, 0) maps to (c, s), so a quarter turn takes +x to +y.
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}
} // namespace lk::misc
