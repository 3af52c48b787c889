#pragma once
// The engine's 3 x 3 transform in the row-vector convention: a point (x, y) maps to
// (x·m11 + y·m21 + m31, x·m12 + y·m22 + m32), so A x B applies A first, then B.
namespace lk::misc
{
struct Matrix3x3
{
    float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f;
    float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f;
    float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f;

    void Set(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33)
    {
        m11 = a11, m12 = a12, m13 = a13;
        m21 = a21, m22 = a22, m23 = a23;
        m31 = a31, m32 = a32, m33 = a33;
    }

    float* Data() { return &m11; }
    const float* Data() const { return &m11; }

    Matrix3x3 operator-() const;
    Matrix3x3& operator*=(const Matrix3x3& b);
    Matrix3x3& operator+=(const Matrix3x3& b);
    Matrix3x3& operator-=(const Matrix3x3& b);
    Matrix3x3& operator*=(float s);
    Matrix3x3& operator/=(float s);
    bool operator==(const Matrix3x3&) const = default;

    // The elementary transforms (row vectors: translation in the third row); a rotation by a positive angle
    // turns +x towards +y.
    static Matrix3x3 MakeRotation(float angle);
    static Matrix3x3 MakeScale(float sx, float sy)
    {
        Matrix3x3 m;
        m.m11 = sx;
        m.m22 = sy;
        return m;
    }
    static Matrix3x3 MakeTranslation(float tx, float ty)
    {
        Matrix3x3 m;
        m.m31 = tx;
        m.m32 = ty;
        return m;
    }
};

Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);
Matrix3x3 operator+(const Matrix3x3& a, const Matrix3x3& b);
Matrix3x3 operator-(const Matrix3x3& a, const Matrix3x3& b);

} // namespace lk::misc
